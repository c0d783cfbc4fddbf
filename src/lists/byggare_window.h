#pragma once

#include "organiser.h"
#include "ui/app_context.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QListWidget;

namespace lists {

// The organiser window: the "Skola:" and "Annat:" lists side by side, each with its delete, add
// and move buttons and a box for new entries. The rules live in Organiser.
class ByggareWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ByggareWindow(const ui::AppContext &context);

private:
    struct Controls
    {
        QListWidget *list;
        QLineEdit *box;
    };

    void add(Side side);
    void remove(Side side);
    void move(Side from);
    void apply(const Outcome &outcome);
    void showLists();
    std::optional<int> selectedRow(Side side) const;
    const Controls &controls(Side side) const { return m_controls[side == Side::Skola ? 0 : 1]; }

    Organiser m_organiser;
    std::array<Controls, 2> m_controls{};
    QLabel *m_info = nullptr;
};

} // namespace lists
