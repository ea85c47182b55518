// The entry point.
#include "app/MyApp.h"

wxIMPLEMENT_APP(MyApp);
