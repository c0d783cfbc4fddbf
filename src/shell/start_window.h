#pragma once

#include "ui/app_context.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

// The launcher: asks for the password, then shows the seven menu buttons for good.
class StartWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StartWindow(const ui::AppContext &context);

    // The data directory could not be set up at first start.
    void showSetupFailure();

private:
    void checkPassword();

    ui::AppContext m_context;
    QLineEdit *m_pass;
    QLabel *m_info;
    std::array<QPushButton *, 7> m_menu; // in the order they are revealed
};

} // namespace shell
