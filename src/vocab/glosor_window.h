#pragma once

#include "ui/app_context.h"

#include <QWidget>

namespace vocab {

// The vocabulary menu: opens the builder or the test and closes itself.
class GlosorWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GlosorWindow(const ui::AppContext &context);

private:
    ui::AppContext m_context;
};

} // namespace vocab
