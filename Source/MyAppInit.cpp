/*
 * Calls UseUserTextLocale on construction, then creates and shows the main frame.
 */
#include "MainFrame.h"
#include "MyApp.h"
#include "TextConv.h"

MyApp::MyApp() { UseUserTextLocale(); }

bool MyApp::OnInit()
{
    auto* frame = new MainFrame(kUntitledTitle, wxSize(1280, 700));
    frame->Show(true);
    return true;
}
