// Labels and types of many thousand characters: a repaint draws only the part of them that
// can be seen, and that part must look exactly as it does when the whole text is drawn.
#include "CanvasTestSupport.h"
#include "canvas/CanvasProbe.h"

#include <cstring>
#include <string>

namespace
{
std::string Words(std::size_t bytes)
{
    std::string text;
    for (int i = 0; text.size() < bytes; ++i)
        text += "Patrol the AVATAR wall " + std::to_string(i) + ", then flee ";
    text.resize(bytes);
    return text;
}

class LongTextDrawingTest : public CanvasTest
{
};

TEST_F(LongTextDrawingTest, VisiblePartLooksAsTheWholeTextDoes)
{
    Node* branch = Make("Selector", 40, 60, Words(kMaxNodeTextBytes));
    Node* leaf = Make("Action", 40, 260, Words(6000));
    Node* typed = Make(Words(kMaxNodeTypeBytes), 40, 420, "short");
    branch->AddChild(leaf);
    RenderImage();
    const int width = branch->HalfExtent().x;
    ASSERT_GT(width, 100000) << "the label is measured whole";

    for (const int panX : {0, -width / 2 - 333, -width + 700})
    {
        SCOPED_TRACE(::testing::Message() << "pan " << panX);
        Canvas()->m_panOffset = wxPoint(panX, 0);
        CanvasProbe(*Canvas()).m_cullToView = false;
        const wxImage whole = RenderImage();
        const wxPoint sizes[] = {branch->HalfExtent(), leaf->HalfExtent(), typed->HalfExtent()};
        CanvasProbe(*Canvas()).m_cullToView = true;
        const wxImage seen = RenderImage();
        EXPECT_EQ(branch->HalfExtent(), sizes[0]);
        EXPECT_EQ(leaf->HalfExtent(), sizes[1]);
        EXPECT_EQ(typed->HalfExtent(), sizes[2]);
        ASSERT_EQ(whole.GetSize(), seen.GetSize());
        EXPECT_EQ(0, std::memcmp(whole.GetData(), seen.GetData(),
                                 static_cast<size_t>(whole.GetWidth()) * static_cast<size_t>(whole.GetHeight()) * 3));
        // Text is drawn: the rows of the label (30 px below the title) hold white pixels.
        int white = 0;
        for (int y = 60 + 30 + 17; y < 60 + 30 + 17 + 17; ++y)
            for (int x = 0; x < seen.GetWidth(); ++x)
                white += PixelAt(seen, x, y) == Rgb{255, 255, 255};
        EXPECT_GT(white, 100);
    }
    Canvas()->m_panOffset = wxPoint(0, 0);
}
} // namespace
