// The start-up shared by the benchmarks that draw on a real canvas: wxWidgets started with an
// app of no windows of its own, and a shown frame holding one SpriteSheetPanel.
#ifndef KESTREL_BENCH_CANVASBENCHMAIN_H
#define KESTREL_BENCH_CANVASBENCHMAIN_H

#include "model/Node.h"
#include "canvas/SpriteSheetPanel.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>

namespace CanvasBench
{
class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

/// Starts wxWidgets, shows a frame titled `title` whose canvas has the client size `view`,
/// calls `run(canvas)`, then takes it all down. Returns the exit status for main.
template <typename Run>
int RunOnCanvas(int& argc, char** argv, const char* title, const wxSize& view, Run run)
{
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot start wxWidgets: is there a display (DISPLAY)?\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    auto* frame = new wxFrame(nullptr, wxID_ANY, title);
    auto* canvas = new SpriteSheetPanel(frame);
    frame->SetClientSize(view);
    frame->Show();
    wxTheApp->ProcessIdle();

    run(canvas);

    gNodeGraph.Clear();
    frame->Destroy();
    wxTheApp->ProcessIdle();
    wxEntryCleanup();
    return 0;
}
} // namespace CanvasBench

#endif
