#include "desktop.h"

#include <QGuiApplication>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstring>

namespace app {
namespace {

struct Text
{
    const char *context;
    const char *source;
    const char *swedish; // UTF-8
};

// The texts qt_sv.qm leaves in English in what Qt draws: the file dialog, its list and
// questions, and the multi-line boxes' context menu. The standard buttons of every dialog and
// message box come from QPlatformTheme.
constexpr Text kTexts[] = {
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Save", "Spara"},
    {"QPlatformTheme", "Save All", "Spara alla"},
    {"QPlatformTheme", "Open", "Öppna"},
    {"QPlatformTheme", "&Yes", "&Ja"},
    {"QPlatformTheme", "Yes to &All", "Ja till &alla"},
    {"QPlatformTheme", "&No", "&Nej"},
    {"QPlatformTheme", "N&o to All", "N&ej till alla"},
    {"QPlatformTheme", "Abort", "Avbryt"},
    {"QPlatformTheme", "Retry", "Försök igen"},
    {"QPlatformTheme", "Ignore", "Ignorera"},
    {"QPlatformTheme", "Close", "Stäng"},
    {"QPlatformTheme", "Cancel", "Avbryt"},
    {"QPlatformTheme", "Discard", "Förkasta"},
    {"QPlatformTheme", "Help", "Hjälp"},
    {"QPlatformTheme", "Apply", "Verkställ"},
    {"QPlatformTheme", "Reset", "Återställ"},
    {"QPlatformTheme", "Restore Defaults", "Återställ standardvärden"},
    {"QFileDialog", "Look in:", "Leta i:"},
    {"QFileDialog", "&Choose", "&Välj"},
    {"QFileDialog", "&New Folder", "&Ny mapp"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Vill du verkligen ta bort \"%1\"?"},
    {"QFileDialog", "Recent Places", "Senaste platser"},
    {"QFileDialog", "Sidebar", "Sidopanel"},
    {"QFileDialog", "Show ", "Visa "},
    {"QFileDialog", "Remove", "Ta bort"},
    // What a screen reader says for the dialog's controls.
    {"QFileDialog", "Go back", "Gå tillbaka"},
    {"QFileDialog", "Go forward", "Gå framåt"},
    {"QFileDialog", "Go to the parent directory", "Gå till föräldrakatalogen"},
    {"QFileDialog", "Create a New Folder", "Skapa en ny mapp"},
    {"QFileDialog", "Change to list view mode", "Byt till listvy"},
    {"QFileDialog", "Change to detail view mode", "Byt till detaljerad vy"},
    {"QFileDialog", "List of places and bookmarks", "Lista med platser och bokmärken"},
    {"QFileDialog", "Files", "Filer"},
    {"QFileSystemModel", "Computer", "Dator"},
    {"QFileSystemModel", "Invalid filename", "Ogiltigt filnamn"},
    {"QFileSystemModel",
     "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer characters or no "
     "punctuation marks.",
     "<b>Namnet \"%1\" kan inte användas.</b><p>Försök med ett annat namn, med färre tecken eller utan "
     "skiljetecken."},
    // The file list's "Typ" column, where the MIME database has no description.
    {"QAbstractFileIconProvider", "%1 File", "%1-fil"},
    {"QAbstractFileIconProvider", "File", "Fil"},
    {"QAbstractFileIconProvider", "Folder", "Mapp"},
    {"QAbstractFileIconProvider", "Drive", "Enhet"},
    {"QAbstractFileIconProvider", "Unknown", "Okänd"},
    // The multi-line boxes' context menu.
    {"QWidgetTextControl", "&Undo", "&Ångra"},
    {"QWidgetTextControl", "&Redo", "&Gör om"},
    {"QWidgetTextControl", "Cu&t", "Klipp &ut"},
    {"QWidgetTextControl", "&Copy", "&Kopiera"},
    {"QWidgetTextControl", "Copy &Link Location", "Kopiera &länkadress"},
    {"QWidgetTextControl", "&Paste", "Klistra &in"},
    {"QWidgetTextControl", "Delete", "Ta bort"},
    {"QWidgetTextControl", "Select All", "Markera alla"},
};

class OwnSwedish : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return ownSwedish(context, sourceText);
    }
};

} // namespace

QString ownSwedish(const char *context, const char *sourceText)
{
    if (!context || !sourceText)
        return {};
    for (const Text &t : kTexts) {
        if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0)
            return QString::fromUtf8(t.swedish);
    }
    return {};
}

void installSwedish(QCoreApplication &application)
{
    // Missing on a system without the translations: Qt's own texts then stay English, ours not.
    auto *qt = new QTranslator(&application);
    if (qt->load(QStringLiteral("qt_sv"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    // Installed last, so it is asked first; it knows only the texts above.
    QCoreApplication::installTranslator(new OwnSwedish(&application));
}

void setUpDesktop(QGuiApplication &application)
{
    QGuiApplication::setDesktopFileName(kDesktopFileId);
    installSwedish(application);
}

} // namespace app
