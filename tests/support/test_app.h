#pragma once

#include "gui.h"
#include "scripted_random.h"
#include "ui/app_context.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QWidget>

// Registers the windows of the part the test program is for: test_windows.cpp, which
// kovra_test(... WINDOWS part) links.
void registerTestWindows(const ui::AppContext &context);

// A data directory in a temporary folder with the first-run files, a window manager and a
// scripted random source: what a window needs to run in a test.
class TestApp
{
public:
    // createData false leaves the data directory missing, as before a first run.
    explicit TestApp(bool createData = true);

    // Writes bytes to a file of the data directory (relative name, e.g. "glos/filer.kvr").
    void write(const QString &name, const QByteArray &bytes) const;
    // The file's bytes, or an empty QByteArray with ok false when missing.
    QByteArray read(const QString &name, bool *ok = nullptr) const;
    QString path(const QString &name) const { return data.file(name); }

    // Shows the window of that form (created through the registered factories).
    template <typename W = QWidget> W *show(const QString &form)
    {
        return static_cast<W *>(windows.show(form));
    }

    QTemporaryDir temp;
    core::DataDirectory data;
    ui::WindowManager windows;
    ScriptedRandom random;
    ui::AppContext context;
};
