// kestrel-cli's pictures held up against the real canvas: a fixture opened in the editor and
// panned so that the view shows the picture's area must show the same pixels, except where
// an antialiased edge blends (the canvas leaves hidden shapes out, which changes only how
// their edges blend); and the SVG picture, drawn by rsvg-convert, must come close to the PNG.
#include "CanvasTestSupport.h"
#include "CliTestSupport.h"
#include "TestFiles.h"
#include "canvas/EditorGraph.h"
#include "files/ProjectReader.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace
{
wxImage LoadPng(const std::string& path)
{
    wxImage image;
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(image.LoadFile(path, wxBITMAP_TYPE_PNG)) << path;
    return image;
}

struct Fixture
{
    const char* file;
    /// Canvas point at the picture's top-left corner: 10 px left of and above the leftmost
    /// and topmost of the bodies, connectors and link curves' control points, as the fixture
    /// is laid out.
    wxPoint origin;
};

std::ostream& operator<<(std::ostream& out, const Fixture& f) { return out << f.file; }

class RenderMatchesCanvas : public CanvasTest, public ::testing::WithParamInterface<Fixture>
{
};

TEST_P(RenderMatchesCanvas, PngHasTheCanvasPixelsAndSvgComesClose)
{
    const Fixture& f = GetParam();
    const std::string project = TestDataPath(std::string("render/") + f.file);
    ASSERT_TRUE(LoadProjectFile(project, gNodeGraph).ok);
    // The command line converts labels in the locale its environment names, as the canvas
    // does in the one the tests set.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    TempDir dir;
    const ProcessResult png = RunCli({"render", project, dir.File("tree.png")});
    ASSERT_EQ(png.status, 0) << png.err;
    const ProcessResult svg = RunCli({"render", project, dir.File("tree.svg")});
    ASSERT_EQ(svg.status, 0) << svg.err;
    const wxImage picture = LoadPng(dir.File("tree.png"));

    Canvas()->m_panOffset = wxPoint(-f.origin.x, -f.origin.y);
    // As in the editor, built with assertions off: a label the toolkit cannot convert to
    // UTF-8 asserts, and is then neither measured nor drawn.
    const wxAssertHandler_t testHandler = wxSetAssertHandler(nullptr);
    const wxImage canvas = RenderImage();
    wxSetAssertHandler(testHandler);

    const int w = std::min(picture.GetWidth(), canvas.GetWidth());
    const int h = std::min(picture.GetHeight(), canvas.GetHeight());
    int inked = 0;
    int awayFromEdges = 0;
    // Row and column 0 of the canvas hold its black border line.
    for (int y = 1; y < h; ++y)
        for (int x = 1; x < w; ++x)
        {
            const Rgb a = PixelAt(picture, x, y);
            const Rgb b = PixelAt(canvas, x, y);
            inked += !(a == Rgb{255, 255, 255});
            if (a == b || OnAnEdge(picture, x, y) || OnAnEdge(canvas, x, y))
                continue;
            if (awayFromEdges++ < 5)
                ADD_FAILURE() << "at " << x << "," << y << ": " << a << " in the picture, " << b
                              << " on the canvas";
        }
    EXPECT_EQ(awayFromEdges, 0);
    EXPECT_GT(inked, 5000);

    // The SVG is well formed, and rsvg-convert draws it close to the PNG: its own text layout
    // and antialiasing differ, the shapes and colours do not.
    ASSERT_EQ(std::system(("xmllint --noout " + dir.File("tree.svg")).c_str()), 0);
    ASSERT_EQ(std::system(("rsvg-convert -o " + dir.File("svg.png") + " " + dir.File("tree.svg"))
                              .c_str()),
              0);
    const wxImage drawn = LoadPng(dir.File("svg.png"));
    ASSERT_EQ(drawn.GetSize(), picture.GetSize());
    long unlike = 0;
    for (int y = 0; y < drawn.GetHeight(); ++y)
        for (int x = 0; x < drawn.GetWidth(); ++x)
        {
            const Rgb a = PixelAt(picture, x, y);
            const Rgb b = PixelAt(drawn, x, y);
            unlike += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 96;
        }
    const long all = static_cast<long>(drawn.GetWidth()) * drawn.GetHeight();
    EXPECT_LT(unlike, all / 50) << unlike << " of " << all << " pixels differ much";
}

const Fixture kFixtures[] = {
    {"colours.json", {10, 0}},      // leftmost body at x 20; topmost connector at y 10
    {"long_labels.json", {10, 0}},  // at x 20; y 10
    {"crossing.json", {30, -40}},   // at x 40; the curve into "above" bends from y -30
    // Labels of bytes that are no UTF-8, of a sequence beyond U+10FFFF, with a NUL, a tab, a CR.
    {"odd_labels.json", {10, 0}}, // at x 20; y 10
};

INSTANTIATE_TEST_SUITE_P(Cli, RenderMatchesCanvas, ::testing::ValuesIn(kFixtures),
                         [](const auto& test) { return FixtureTestName(test.param.file); });
} // namespace
