// Starts wxWidgets once for the whole GUI test binary. Assertions become test failures, log
// messages are collected instead of popping up, and any dialog shown outside wxTEST_DIALOG
// fails the test and is dismissed.
#include "GuiTestSupport.h"

#include "LogCapture.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <clocale>
#include <cstdio>

namespace
{
class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

class UnexpectedDialogHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle().utf8_string() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

void AssertToFailure(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << ": "
        << message.utf8_string();
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    // Tests use non-ASCII labels; the locale is chosen here, not taken from the environment.
    std::setlocale(LC_CTYPE, "C.UTF-8");

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot start wxWidgets: is there a display (DISPLAY)?\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    wxSetAssertHandler(AssertToFailure);
    wxLog::SetActiveTarget(new CapturingLog);

    int result = 0;
    {
        UnexpectedDialogHook fallback;
        fallback.Register();
        result = RUN_ALL_TESTS();
        fallback.Unregister();
    }
    wxEntryCleanup();
    return result;
}
