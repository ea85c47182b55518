// Checks that each README picture shows what its caption says. The pictures are read from
// KESTREL_PICTURES_DIR when it is set (a fresh run of scripts/screenshots), else from
// docs/images (the committed ones). The colours are those the canvas is documented to use;
// nothing here asks the editor how it draws.
#include <gtest/gtest.h>

#include <wx/image.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace
{
struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

const Rgb kCanvas{255, 255, 255};
const Rgb kGrid{200, 200, 200};
const Rgb kHeadFill{100, 150, 100};
const Rgb kLinkedFill{100, 100, 100};
const Rgb kUnlinkedFill{150, 100, 100};
const Rgb kSelectedOutline{255, 100, 100};
const int kGridSpacing = 64;

/// What the band leaves where it passes: each pixel turned into 255 minus its value.
const Rgb kInvertedCanvas{0, 0, 0};
const Rgb kInvertedGrid{55, 55, 55};
const Rgb kInvertedHead{155, 105, 155};
const Rgb kInvertedLinked{155, 155, 155};
const Rgb kInvertedUnlinked{105, 155, 155};

/// A node's body is at least 100 pixels wide and, with its two lines of text, some 90 high:
/// thousands of pixels of its fill. A connector square holds 18 x 18.
const int kNodeSizedRegion = 2000;

std::string PicturesDir()
{
    const char* fresh = std::getenv("KESTREL_PICTURES_DIR");
    return fresh != nullptr && *fresh != '\0' ? fresh : KESTREL_SOURCE_DIR "/docs/images";
}

class Picture
{
public:
    explicit Picture(const std::string& name) : m_path(PicturesDir() + "/" + name)
    {
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
            wxImage::AddHandler(new wxPNGHandler);
        m_image.LoadFile(m_path, wxBITMAP_TYPE_PNG);
    }

    bool IsOk() const { return m_image.IsOk(); }
    const std::string& Path() const { return m_path; }
    int Width() const { return m_image.GetWidth(); }
    int Height() const { return m_image.GetHeight(); }
    Rgb At(int x, int y) const
    {
        return Rgb{m_image.GetRed(x, y), m_image.GetGreen(x, y), m_image.GetBlue(x, y)};
    }

private:
    std::string m_path;
    wxImage m_image;
};

/// A 4-connected area of one colour.
struct Region
{
    int pixels = 0;
    int left = 0, top = 0, right = 0, bottom = 0; ///< inclusive bounds
};

std::vector<Region> RegionsOf(const Picture& picture, const Rgb& colour)
{
    const int w = picture.Width();
    const int h = picture.Height();
    std::vector<bool> seen(static_cast<size_t>(w) * static_cast<size_t>(h), false);
    std::vector<Region> regions;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start)
    {
        if (seen[static_cast<size_t>(start)] || picture.At(start % w, start / w) != colour)
            continue;
        Region region{0, w, h, -1, -1};
        seen[static_cast<size_t>(start)] = true;
        stack.assign(1, start);
        while (!stack.empty())
        {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % w;
            const int y = at / w;
            ++region.pixels;
            region.left = std::min(region.left, x);
            region.right = std::max(region.right, x);
            region.top = std::min(region.top, y);
            region.bottom = std::max(region.bottom, y);
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next)
            {
                if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= h)
                    continue;
                const int i = n[1] * w + n[0];
                if (!seen[static_cast<size_t>(i)] && picture.At(n[0], n[1]) == colour)
                {
                    seen[static_cast<size_t>(i)] = true;
                    stack.push_back(i);
                }
            }
        }
        regions.push_back(region);
    }
    return regions;
}

std::vector<Region> NodeSizedRegionsOf(const Picture& picture, const Rgb& colour)
{
    std::vector<Region> regions = RegionsOf(picture, colour);
    regions.erase(std::remove_if(regions.begin(), regions.end(),
                                 [](const Region& r) { return r.pixels < kNodeSizedRegion; }),
                  regions.end());
    return regions;
}

/// The share of the one-pixel ring just outside a region's bounds that has `colour`: for a
/// box-shaped node, its outline.
double RingShare(const Picture& picture, const Region& region, const Rgb& colour)
{
    int total = 0;
    int matching = 0;
    const auto count = [&](int x, int y)
    {
        if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height())
            return;
        ++total;
        matching += picture.At(x, y) == colour ? 1 : 0;
    };
    for (int x = region.left - 1; x <= region.right + 1; ++x)
    {
        count(x, region.top - 1);
        count(x, region.bottom + 1);
    }
    for (int y = region.top; y <= region.bottom; ++y)
    {
        count(region.left - 1, y);
        count(region.right + 1, y);
    }
    return total == 0 ? 0.0 : static_cast<double>(matching) / total;
}

bool IsInverted(const Rgb& c)
{
    return c == kInvertedCanvas || c == kInvertedGrid || c == kInvertedHead ||
           c == kInvertedLinked || c == kInvertedUnlinked;
}

/// How many dashes of the band a line of pixels crosses: runs of 6 to 16 inverted pixels
/// (the band's short dashes are about 11 long).
template <typename PixelOf> int DashesAlong(int length, PixelOf pixelOf)
{
    int dashes = 0;
    int run = 0;
    for (int i = 0; i <= length; ++i)
    {
        if (i < length && IsInverted(pixelOf(i)))
        {
            ++run;
            continue;
        }
        dashes += run >= 6 && run <= 16 ? 1 : 0;
        run = 0;
    }
    return dashes;
}

/// Lines (rows or columns) with at least `minDashes` dashes, adjacent lines merged into one
/// edge (the band's pen is 2 pixels wide); each edge given by its first line.
std::vector<int> BandEdges(int lines, int minDashes, const std::vector<int>& dashesPerLine)
{
    std::vector<int> edges;
    for (int line = 0; line < lines; ++line)
    {
        if (dashesPerLine[static_cast<size_t>(line)] < minDashes)
            continue;
        if (line > 0 && dashesPerLine[static_cast<size_t>(line - 1)] >= minDashes)
            continue;
        edges.push_back(line);
    }
    return edges;
}

struct Band
{
    std::vector<int> rows;    ///< horizontal edges
    std::vector<int> columns; ///< vertical edges
};

Band FindBand(const Picture& picture)
{
    std::vector<int> perRow(static_cast<size_t>(picture.Height()));
    for (int y = 0; y < picture.Height(); ++y)
        perRow[static_cast<size_t>(y)] = DashesAlong(picture.Width(), [&](int x) { return picture.At(x, y); });
    std::vector<int> perColumn(static_cast<size_t>(picture.Width()));
    for (int x = 0; x < picture.Width(); ++x)
        perColumn[static_cast<size_t>(x)] = DashesAlong(picture.Height(), [&](int y) { return picture.At(x, y); });
    // The band is wider than high: its horizontal edges hold more dashes.
    return Band{BandEdges(picture.Height(), 8, perRow), BandEdges(picture.Width(), 5, perColumn)};
}

/// The columns (or rows) of which at least 30 % of the pixels have `colour`.
std::vector<int> LinesOfMostly(const Picture& picture, const Rgb& colour, bool columns)
{
    const int lines = columns ? picture.Width() : picture.Height();
    const int along = columns ? picture.Height() : picture.Width();
    std::vector<int> found;
    for (int line = 0; line < lines; ++line)
    {
        int matching = 0;
        for (int i = 0; i < along; ++i)
            matching += (columns ? picture.At(line, i) : picture.At(i, line)) == colour ? 1 : 0;
        if (matching >= along * 3 / 10)
            found.push_back(line);
    }
    return found;
}

/// Positions `p` such that p, p + step, ..., p + (count - 1) * step are all in `lines`.
bool HasEvenlySpaced(const std::vector<int>& lines, int step, int count)
{
    for (const int first : lines)
    {
        int found = 1;
        while (found < count &&
               std::find(lines.begin(), lines.end(), first + found * step) != lines.end())
            ++found;
        if (found == count)
            return true;
    }
    return false;
}

const char* const kTree = "tree.png";
const char* const kBand = "band-selection.png";
const char* const kRefusal = "export-refused.png";
const char* const kRendered = "rendered-tree.png"; ///< by kestrel-cli render, not the window
const char* const kChanges = "changes.png";        ///< by kestrel-cli render --changes
const char* const kLayoutBefore = "layout-before.png"; ///< a crooked project, rendered
const char* const kLayoutAfter = "layout-after.png";   ///< the same after kestrel-cli layout

#define LOAD_PICTURE(variable, name)                                                               \
    const Picture variable(name);                                                                  \
    ASSERT_TRUE(variable.IsOk()) << "cannot read " << variable.Path()

TEST(ReadmePictures, AllShowTheSameWindow)
{
    LOAD_PICTURE(tree, kTree);
    for (const char* name : {kBand, kRefusal})
    {
        LOAD_PICTURE(other, name);
        EXPECT_EQ(other.Width(), tree.Width()) << name;
        EXPECT_EQ(other.Height(), tree.Height()) << name;
    }
    EXPECT_GE(tree.Width(), 600);
    EXPECT_GE(tree.Height(), 400);
}

struct NodeColourCase
{
    const char* picture;
    const char* what;
    Rgb fill;
    size_t nodes;
};

std::string CaseName(const std::string& text)
{
    std::string name;
    for (const char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

std::ostream& operator<<(std::ostream& out, const NodeColourCase& c)
{
    return out << c.picture << ": " << c.what;
}

class NodeColours : public ::testing::TestWithParam<NodeColourCase>
{
};

TEST_P(NodeColours, ShowTheNodesTheCaptionNames)
{
    const NodeColourCase& c = GetParam();
    LOAD_PICTURE(picture, c.picture);
    EXPECT_EQ(NodeSizedRegionsOf(picture, c.fill).size(), c.nodes)
        << c.what << " " << c.fill << " in " << picture.Path();
}

// The tree: a green head, four grey linked nodes (a sequence with two actions, and an
// action), one red unlinked action. The band and the refusal show the same tree.
INSTANTIATE_TEST_SUITE_P(
    Pictures, NodeColours,
    ::testing::Values(NodeColourCase{kTree, "green head", kHeadFill, 1},
                      NodeColourCase{kTree, "grey linked nodes", kLinkedFill, 4},
                      NodeColourCase{kTree, "red unlinked node", kUnlinkedFill, 1},
                      NodeColourCase{kBand, "green head", kHeadFill, 1},
                      NodeColourCase{kBand, "grey linked nodes", kLinkedFill, 4},
                      NodeColourCase{kBand, "red unlinked node", kUnlinkedFill, 1},
                      NodeColourCase{kRefusal, "green head", kHeadFill, 1},
                      NodeColourCase{kRefusal, "red unlinked node", kUnlinkedFill, 1}),
    [](const auto& test)
    { return CaseName(std::string(test.param.picture) + " " + test.param.what); });

// kestrel-cli's picture of the same tree: the same nodes in the same colours.
INSTANTIATE_TEST_SUITE_P(
    Rendered, NodeColours,
    ::testing::Values(NodeColourCase{kRendered, "green head", kHeadFill, 1},
                      NodeColourCase{kRendered, "grey linked nodes", kLinkedFill, 4},
                      NodeColourCase{kRendered, "red unlinked node", kUnlinkedFill, 1}),
    [](const auto& test)
    { return CaseName(std::string(test.param.picture) + " " + test.param.what); });

// The review of tests/data/team: the tree of review_new.json, every node linked.
INSTANTIATE_TEST_SUITE_P(
    Changes, NodeColours,
    ::testing::Values(NodeColourCase{kChanges, "green head", kHeadFill, 1},
                      NodeColourCase{kChanges, "grey linked nodes", kLinkedFill, 6}),
    [](const auto& test)
    { return CaseName(std::string(test.param.picture) + " " + test.param.what); });

// Its caption names a frame for each of two added nodes, a dashed one for a changed node, the
// outline of a removed one, and the legend: each colour is there, around more pixels than a
// legend's sample alone takes.
TEST(ReadmePictures, ChangesShowEveryKindOfMark)
{
    LOAD_PICTURE(changes, kChanges);
    const Rgb kAdded{0, 110, 230};
    const Rgb kChanged{240, 140, 0};
    const Rgb kRemoved{210, 0, 40};
    for (const Rgb& colour : {kAdded, kChanged, kRemoved})
    {
        int count = 0;
        for (int y = 0; y < changes.Height(); ++y)
            for (int x = 0; x < changes.Width(); ++x)
                count += changes.At(x, y) == colour ? 1 : 0;
        EXPECT_GT(count, 300) << colour;
    }
}

/// The node-sized regions of every fill.
std::vector<Region> NodeBodiesOf(const Picture& picture)
{
    std::vector<Region> bodies;
    for (const Rgb& fill : {kHeadFill, kLinkedFill, kUnlinkedFill})
    {
        const std::vector<Region> found = NodeSizedRegionsOf(picture, fill);
        bodies.insert(bodies.end(), found.begin(), found.end());
    }
    return bodies;
}

bool Overlap(const Region& a, const Region& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The crooked project of tests/data/layout: a head, six linked nodes and an unlinked one, some
// hidden under others; after layout all eight apart, in three rows (the head with the unlinked
// node to its right, its three children, their three children).
INSTANTIATE_TEST_SUITE_P(
    Layout, NodeColours,
    ::testing::Values(NodeColourCase{kLayoutAfter, "green head", kHeadFill, 1},
                      NodeColourCase{kLayoutAfter, "grey linked nodes", kLinkedFill, 6},
                      NodeColourCase{kLayoutAfter, "red unlinked node", kUnlinkedFill, 1}),
    [](const auto& test)
    { return CaseName(std::string(test.param.picture) + " " + test.param.what); });

TEST(ReadmePictures, LayoutPutsTheCrookedTreeInRowsWithNothingCovered)
{
    LOAD_PICTURE(before, kLayoutBefore);
    LOAD_PICTURE(after, kLayoutAfter);
    const std::vector<Region> crooked = NodeBodiesOf(before);
    bool covered = crooked.size() < 8;
    for (std::size_t i = 0; i < crooked.size(); ++i)
        for (std::size_t j = i + 1; j < crooked.size(); ++j)
            covered = covered || Overlap(crooked[i], crooked[j]);
    EXPECT_TRUE(covered) << "the picture before shows no node covering another";

    const std::vector<Region> tidy = NodeBodiesOf(after);
    ASSERT_EQ(tidy.size(), 8u);
    std::vector<int> tops;
    for (std::size_t i = 0; i < tidy.size(); ++i)
    {
        for (std::size_t j = i + 1; j < tidy.size(); ++j)
            EXPECT_FALSE(Overlap(tidy[i], tidy[j])) << "bodies " << i << " and " << j;
        tops.push_back(tidy[i].top);
    }
    // A box's fill starts below its outline, an ellipse's a little lower: tops of one row lie
    // within a few pixels, rows some 170 apart.
    std::sort(tops.begin(), tops.end());
    std::vector<int> rows{1};
    for (std::size_t i = 1; i < tops.size(); ++i)
    {
        if (tops[i] - tops[i - 1] <= 4)
            ++rows.back();
        else
            rows.push_back(1);
    }
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 3}));
}

TEST(ReadmePictures, RenderedTreeIsFramedOnWhiteWithNothingSelected)
{
    LOAD_PICTURE(rendered, kRendered);
    LOAD_PICTURE(tree, kTree);
    // Framed to the drawing: smaller than the window, white at its corners (no window, border
    // or grid), and no node outlined in the selection colour.
    EXPECT_LT(rendered.Width(), tree.Width());
    EXPECT_LT(rendered.Height(), tree.Height());
    for (const auto& corner : {std::pair<int, int>{0, 0}, {rendered.Width() - 1, 0},
                               {0, rendered.Height() - 1},
                               {rendered.Width() - 1, rendered.Height() - 1}})
        EXPECT_EQ(rendered.At(corner.first, corner.second), (Rgb{255, 255, 255}));
    EXPECT_TRUE(RegionsOf(rendered, Rgb{255, 100, 100}).empty());
}

TEST(ReadmePictures, TreeOutlinesExactlyOneNodeInTheSelectionColour)
{
    LOAD_PICTURE(tree, kTree);
    int selected = 0;
    int plain = 0;
    for (const Rgb& fill : {kHeadFill, kLinkedFill, kUnlinkedFill})
    {
        for (const Region& node : NodeSizedRegionsOf(tree, fill))
        {
            const double share = RingShare(tree, node, kSelectedOutline);
            if (share >= 0.9)
                ++selected;
            else if (share <= 0.05)
                ++plain;
            else
                ADD_FAILURE() << "a node at (" << node.left << ", " << node.top
                              << ") is partly outlined in the selection colour: " << share;
        }
    }
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(plain, 5);
}

TEST(ReadmePictures, BandAndRefusalSelectNothing)
{
    for (const char* name : {kBand, kRefusal})
    {
        LOAD_PICTURE(picture, name);
        int outline = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                outline += picture.At(x, y) == kSelectedOutline ? 1 : 0;
        EXPECT_EQ(outline, 0) << name;
    }
}

TEST(ReadmePictures, TreeShowsTheGridEvery64Pixels)
{
    LOAD_PICTURE(tree, kTree);
    // A grid line runs across the canvas; nodes hide parts of it.
    const std::vector<int> columns = LinesOfMostly(tree, kGrid, true);
    const std::vector<int> rows = LinesOfMostly(tree, kGrid, false);
    EXPECT_TRUE(HasEvenlySpaced(columns, kGridSpacing, 8)) << columns.size() << " columns";
    EXPECT_TRUE(HasEvenlySpaced(rows, kGridSpacing, 5)) << rows.size() << " rows";

    LOAD_PICTURE(band, kBand);
    int gridInBand = 0;
    for (int y = 0; y < band.Height(); ++y)
        for (int x = 0; x < band.Width(); ++x)
            gridInBand += band.At(x, y) == kGrid ? 1 : 0;
    // A few antialiased edges may come out in that grey; grid lines would give thousands.
    EXPECT_LT(gridInBand, 200) << "the band picture shows the grid";
}

struct BandCase
{
    const char* picture;
    size_t edges; ///< horizontal and vertical edges of a band each
};

std::ostream& operator<<(std::ostream& out, const BandCase& c) { return out << c.picture; }

class BandEdgesIn : public ::testing::TestWithParam<BandCase>
{
};

TEST_P(BandEdgesIn, OnlyTheBandPictureHasADashedInvertedRectangle)
{
    LOAD_PICTURE(picture, GetParam().picture);
    const Band band = FindBand(picture);
    EXPECT_EQ(band.rows.size(), GetParam().edges);
    EXPECT_EQ(band.columns.size(), GetParam().edges);
}

INSTANTIATE_TEST_SUITE_P(Pictures, BandEdgesIn,
                         ::testing::Values(BandCase{kTree, 0}, BandCase{kBand, 2},
                                           BandCase{kRefusal, 0}),
                         [](const auto& test) { return CaseName(test.param.picture); });

TEST(ReadmePictures, BandInvertsTheNodesItCrosses)
{
    LOAD_PICTURE(picture, kBand);
    const Band band = FindBand(picture);
    ASSERT_EQ(band.rows.size(), 2u);
    ASSERT_EQ(band.columns.size(), 2u);
    const int left = band.columns[0];
    const int right = band.columns[1];
    const int top = band.rows[0];
    const int bottom = band.rows[1];
    EXPECT_GT(right - left, 100);
    EXPECT_GT(bottom - top, 100);

    // The band's four edges, pen width 2, with the colour each pixel was inverted from.
    int head = 0;
    int linked = 0;
    for (int x = left; x <= right + 1; ++x)
        for (int y : {top, top + 1, bottom, bottom + 1})
        {
            head += picture.At(x, y) == kInvertedHead ? 1 : 0;
            linked += picture.At(x, y) == kInvertedLinked ? 1 : 0;
        }
    for (int y = top; y <= bottom + 1; ++y)
        for (int x : {left, left + 1, right, right + 1})
        {
            head += picture.At(x, y) == kInvertedHead ? 1 : 0;
            linked += picture.At(x, y) == kInvertedLinked ? 1 : 0;
        }
    EXPECT_GE(head, 20) << "the band crosses the green head";
    EXPECT_GE(linked, 20) << "the band crosses a grey node";
}

/// The frame's own background, as the empty right end of its menu bar shows it.
Rgb WindowColour(const Picture& picture) { return picture.At(picture.Width() - 5, 5); }

/// The window-coloured pixels of the middle of the picture, which is canvas unless a dialog
/// covers it.
Region WindowColourInTheMiddle(const Picture& picture)
{
    const Rgb window = WindowColour(picture);
    Region found{0, picture.Width(), picture.Height(), -1, -1};
    for (int y = picture.Height() / 4; y < picture.Height() * 3 / 4; ++y)
        for (int x = picture.Width() / 4; x < picture.Width() * 3 / 4; ++x)
            if (picture.At(x, y) == window)
            {
                ++found.pixels;
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
                found.top = std::min(found.top, y);
                found.bottom = std::max(found.bottom, y);
            }
    return found;
}

TEST(ReadmePictures, RefusalShowsAMessageBoxWithALineOfTextOverTheCanvas)
{
    LOAD_PICTURE(tree, kTree);
    EXPECT_NE(WindowColour(tree), kCanvas);
    EXPECT_EQ(WindowColourInTheMiddle(tree).pixels, 0) << "the middle of the tree is canvas";

    LOAD_PICTURE(refusal, kRefusal);
    ASSERT_EQ(WindowColour(refusal), WindowColour(tree));
    const Region box = WindowColourInTheMiddle(refusal);
    EXPECT_GE(box.pixels, 10000);
    EXPECT_GE(box.right - box.left, 300);
    EXPECT_GE(box.bottom - box.top, 50);

    // "Hi. Your nodes are not linked properly or no Head node is set..." is one line of
    // about 400 pixels in the dialog's font: dark glyphs spread across the box.
    int dark = 0;
    int darkLeft = refusal.Width();
    int darkRight = -1;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
        {
            const Rgb c = refusal.At(x, y);
            if (c.r < 100 && c.g < 100 && c.b < 100)
            {
                ++dark;
                darkLeft = std::min(darkLeft, x);
                darkRight = std::max(darkRight, x);
            }
        }
    EXPECT_GE(dark, 500);
    EXPECT_GE(darkRight - darkLeft, 300);
}
} // namespace
