#include "app/MainFrame.h"
#include "app/MyApp.h"
#include "text/TextConv.h"

#include <wx/debug.h>
#include <wx/log.h>

MyApp::MyApp()
{
    // A failing toolkit assertion must never open a dialog in front of the user, and debug
    // messages are not for the user either; the tests, which build their own application
    // object, keep both.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    UseUserTextLocale();
}

bool MyApp::OnInit()
{
    auto* frame = new MainFrame(kUntitledTitle, wxSize(1280, 700));
    frame->Show(true);
    return true;
}
