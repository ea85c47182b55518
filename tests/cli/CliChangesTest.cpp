// kestrel-cli render --changes, held up against kestrel-cli render of the new version: every
// pixel of the tree is render's or a mark's, the marks stand beside the nodes they mark, and a
// legend follows below.
#include "CliTestSupport.h"
#include "TestFiles.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The marks' colours, and the canvas's head and node fill.
constexpr Rgb kAdded{0, 110, 230};
constexpr Rgb kChanged{240, 140, 0};
constexpr Rgb kRemoved{210, 0, 40};
constexpr Rgb kHeadFill{100, 150, 100};
constexpr Rgb kNodeFill{100, 100, 100};
constexpr Rgb kUnlinkedFill{150, 100, 100};
constexpr Rgb kLegendFill{60, 60, 70};
constexpr Rgb kWhite{255, 255, 255};

/// The toolkit's rectangles have softened corners: a mark's pixel there is its colour with a
/// little of what lies below.
bool Near(const Rgb& a, const Rgb& b)
{
    constexpr int kSoftened = 24;
    return std::abs(a.r - b.r) <= kSoftened && std::abs(a.g - b.g) <= kSoftened &&
           std::abs(a.b - b.b) <= kSoftened;
}

class Picture
{
public:
    explicit Picture(const std::string& path)
        : m_surface(cairo_image_surface_create_from_png(path.c_str()))
    {
    }
    ~Picture() { cairo_surface_destroy(m_surface); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Ok() const { return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(m_surface); }
    int Height() const { return cairo_image_surface_get_height(m_surface); }
    Rgb At(int x, int y) const
    {
        const unsigned char* row =
            cairo_image_surface_get_data(m_surface) +
            static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(m_surface);
        const unsigned char* pixel = row + 4 * x; // B, G, R, unused
        return {pixel[2], pixel[1], pixel[0]};
    }
    /// The top-left corner of the head's body: its widest run of the head's fill, first row.
    std::pair<int, int> HeadBody() const
    {
        int best = 0;
        std::pair<int, int> corner{-1, -1};
        for (int y = 0; y < Height(); ++y)
        {
            int count = 0;
            int first = -1;
            for (int x = 0; x < Width(); ++x)
                if (At(x, y) == kHeadFill)
                {
                    first = first < 0 ? x : first;
                    ++count;
                }
            if (count > best)
            {
                best = count;
                corner = {first, y};
            }
        }
        return corner;
    }
    /// Whether `colour` is found at x in [left, right) and y in [top, bottom).
    bool Holds(const Rgb& colour, int left, int top, int right, int bottom) const
    {
        for (int y = std::max(top, 0); y < std::min(bottom, Height()); ++y)
            for (int x = std::max(left, 0); x < std::min(right, Width()); ++x)
                if (At(x, y) == colour)
                    return true;
        return false;
    }

private:
    cairo_surface_t* m_surface;
};

std::string Fixture(const std::string& name) { return TestDataPath("team/" + name); }

// From review_old.json to review_new.json: Watch relabelled (and moved), Hide and Crouch added,
// Wait removed; the rest as it was.
TEST(CliRenderChanges, IsRenderWithMarksBesideTheNodesAndALegend)
{
    TempDir dir;
    const std::string plainFile = dir.File("plain.png");
    const std::string marked = dir.File("changes.png");
    ASSERT_EQ(RunCli({"render", Fixture("review_new.json"), plainFile}).status, 0);
    const ProcessResult result = RunCli(
        {"render", "--changes", Fixture("review_old.json"), Fixture("review_new.json"), marked});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const Picture plain(plainFile);
    const Picture changes(marked);
    ASSERT_TRUE(plain.Ok() && changes.Ok());

    // The head (at 400, 40 in the project) places both pictures on the canvas.
    const auto [plainX, plainY] = plain.HeadBody();
    const auto [changesX, changesY] = changes.HeadBody();
    const int dx = changesX - plainX;
    const int dy = changesY - plainY;
    ASSERT_GE(dx, 0);
    ASSERT_GE(dy, 0);
    ASSERT_GE(changes.Width(), plain.Width() + dx);
    ASSERT_GE(changes.Height(), plain.Height() + dy);
    // Canvas coordinates in the marked picture.
    const auto cx = [&](int x) { return x - 400 + changesX; };
    const auto cy = [&](int y) { return y - 40 + changesY; };
    // Where Wait stood (420, 420, at most 110 x 95 with its texts): its name, antialiased.
    const auto inWait = [&](int x, int y)
    { return x >= cx(420) && x < cx(530) && y >= cy(420) && y < cy(515); };
    int marks = 0;
    for (int y = 0; y < plain.Height(); ++y)
        for (int x = 0; x < plain.Width(); ++x)
        {
            const Rgb pixel = changes.At(x + dx, y + dy);
            if (pixel == plain.At(x, y))
                continue;
            ASSERT_TRUE(Near(pixel, kAdded) || Near(pixel, kChanged) || Near(pixel, kRemoved) ||
                        (inWait(x + dx, y + dy) && plain.At(x, y) == kWhite))
                << "at " << x << ", " << y << ": " << pixel.r << " " << pixel.g << " " << pixel.b;
            // The fills tell a node's link state: no mark may hide them.
            const Rgb below = plain.At(x, y);
            ASSERT_FALSE(below == kNodeFill || below == kHeadFill || below == kUnlinkedFill)
                << "at " << x << ", " << y;
            ++marks;
        }
    EXPECT_GT(marks, 0);

    // Just left of the bodies of Hide (200, 520) and Crouch (200, 680): a solid frame, and none
    // by the unchanged Strike (160, 360) or Engage (200, 200).
    for (const int top : {520, 680})
        EXPECT_TRUE(changes.Holds(kAdded, cx(200) - 7, cy(top) + 10, cx(200) - 4, cy(top) + 11))
            << top;
    EXPECT_FALSE(changes.Holds(kAdded, cx(150), cy(340), cx(300), cy(460)));
    EXPECT_FALSE(changes.Holds(kChanged, cx(150), cy(180), cx(300), cy(460)));
    // A dashed frame beside Watch (620, 220): a dash within any 13 rows.
    EXPECT_TRUE(changes.Holds(kChanged, cx(620) - 7, cy(230), cx(620) - 4, cy(243)));
    // Wait's outline where it stood (420, 420), its name inside, the rest of it left white.
    EXPECT_TRUE(changes.Holds(kRemoved, cx(420), cy(420), cx(422), cy(433)));
    EXPECT_TRUE(changes.Holds(kRemoved, cx(428), cy(428), cx(432), cy(432)));
    EXPECT_EQ(changes.At(cx(470), cy(480)), kWhite);
    // The legend, below the tree: its box and one sample of each mark.
    const int legendTop = plain.Height() + dy;
    EXPECT_TRUE(changes.Holds(kLegendFill, 0, legendTop, changes.Width(), changes.Height()));
    for (const Rgb& colour : {kAdded, kChanged, kRemoved})
        EXPECT_TRUE(changes.Holds(colour, 0, legendTop, changes.Width(), changes.Height()));
}

TEST(CliRenderChanges, SvgNamesTheMarksAndStaysWellFormed)
{
    TempDir dir;
    const std::string svg = dir.File("changes.svg");
    const ProcessResult result = RunCli(
        {"render", "--changes", Fixture("review_old.json"), Fixture("review_new.json"), svg});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string text = ReadFileBytes(svg);
    for (const char* word : {">added</tspan>", ">changed</tspan>", ">removed</tspan>",
                             ">Crouch</tspan>", ">Wait</tspan>"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
    EXPECT_EQ(std::system(("xmllint --noout " + svg).c_str()), 0);
}

TEST(CliRenderChanges, RefusesWhatCannotBeMatched)
{
    TempDir dir;
    std::string repeated = ReadFileBytes(Fixture("review_new.json"));
    repeated.replace(repeated.find("\"Tag\" : 7"), 9, "\"Tag\" : 6");
    WriteFileBytes(dir.File("repeated.json"), repeated);
    const ProcessResult result = RunCli({"render", "--changes", Fixture("review_old.json"),
                                         dir.File("repeated.json"), dir.File("out.png")});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(":71:3: error: tag 6 repeats"), std::string::npos) << result.err;
    EXPECT_FALSE(FileExists(dir.File("out.png")));
    EXPECT_EQ(
        RunCli({"render", "--changes", Fixture("review_old.json"), dir.File("out.png")}).status, 2);
}
} // namespace
