// The windows a test program's TestApp offers, named by kovra_test(... WINDOWS part): that
// part's windows, all of them for "app", none for "none".
#include "test_app.h"

#ifdef KOVRA_WINDOWS_HEADER
#include KOVRA_WINDOWS_HEADER
#endif

void registerTestWindows([[maybe_unused]] const ui::AppContext &context)
{
#ifdef KOVRA_REGISTER_WINDOWS
    KOVRA_REGISTER_WINDOWS(context);
#endif
}
