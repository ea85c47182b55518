// The canvas's links are stroked straight on the DC's cairo context. Each must come out byte for
// byte as the toolkit's own DrawSpline and DrawPolygon (or, for a link cut down to the view, its
// own path object) draw it with the link's pen and brush.
#include "canvas/DcPainter.h"
#include "scene/ScenePainter.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr int kSide = 300;

struct StrokeRow
{
    const char* name;
    ScreenPoint start, end;
    Rgb8 pen;
    bool clipped; ///< drawn with a clipping region over part of the picture
};

wxColour Colour(const Rgb8& c) { return wxColour(c.r, c.g, c.b); }

/// The link as the toolkit draws it with the link's pen and brush.
void ToolkitLink(wxDC& dc, const StrokeRow& row)
{
    dc.SetBrush(wxBrush(Colour(Palette::kLink), wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(Colour(row.pen), 2, wxPENSTYLE_SOLID));
    const ClipBox clip = ClipBoxAround(0, 0, kSide, kSide);
    const Path curve = LinkCurve(row.start, row.end);
    if (PathInRange(curve, clip))
    {
        ScreenPoint points[4];
        LinkSplinePoints(row.start, row.end, points);
        wxPoint spline[4];
        for (int i = 0; i < 4; ++i)
            spline[i] = wxPoint(static_cast<int>(points[i].x), static_cast<int>(points[i].y));
        dc.DrawSpline(4, spline);
    }
    else
    {
        // Cut to the picture: the toolkit's path object, stroked with the DC's pen.
        wxGraphicsContext* gc = dc.GetGraphicsContext();
        ASSERT_NE(gc, nullptr);
        wxGraphicsPath path = gc->CreatePath();
        for (const PathStep& step : ClipPath(curve, clip, 4))
            switch (step.kind)
            {
            case PathStep::kMove:
                path.MoveToPoint(step.to.x, step.to.y);
                break;
            case PathStep::kLine:
                path.AddLineToPoint(step.to.x, step.to.y);
                break;
            case PathStep::kCurve:
                path.AddCurveToPoint(step.c1.x, step.c1.y, step.c2.x, step.c2.y, step.to.x,
                                     step.to.y);
                break;
            }
        gc->StrokePath(path);
    }
    if (row.end.x < 0 || row.end.x > kSide || row.end.y < 0 || row.end.y > kSide)
        return;
    ScreenPoint corners[3];
    ArrowCorners(row.end, corners);
    wxPoint arrow[3];
    for (int i = 0; i < 3; ++i)
        arrow[i] = wxPoint(static_cast<int>(corners[i].x) - ArrowHead::kShiftRight,
                           static_cast<int>(corners[i].y));
    dc.DrawPolygon(3, arrow, ArrowHead::kShiftRight, 0, wxODDEVEN_RULE);
}

wxImage Drawn(const StrokeRow& row, bool toolkit)
{
    wxBitmap bitmap(kSide, kSide, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // Something drawn first, so that the link's pixels blend with more than white.
        dc.SetPen(wxPen(wxColour(90, 160, 90), 1));
        dc.SetBrush(wxBrush(wxColour(190, 190, 190)));
        dc.DrawRectangle(40, 120, 200, 60);
        if (row.clipped)
            dc.SetClippingRegion(wxRect(70, 60, 90, 150));
        if (toolkit)
            ToolkitLink(dc, row);
        else
        {
            DcPainter painter(dc, nullptr);
            PaintLink(painter, LinkBetween(row.start, row.end, row.pen), painter.Clip());
        }
    }
    return bitmap.ConvertToImage();
}

class LinkStrokeTest : public ::testing::TestWithParam<StrokeRow>
{
};

TEST_P(LinkStrokeTest, ComesOutAsTheToolkitDrawsIt)
{
    const StrokeRow& row = GetParam();
    const wxImage expected = Drawn(row, true);
    const wxImage drawn = Drawn(row, false);
    const size_t bytes = static_cast<size_t>(kSide) * kSide * 3;
    size_t inked = 0;
    for (size_t i = 0; i < bytes; i += 3)
        if (expected.GetData()[i] < 60 || expected.GetData()[i + 1] < 60)
            ++inked;
    ASSERT_GT(inked, 100u) << "the toolkit drew the link in the picture";
    int differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (std::memcmp(expected.GetData() + 3 * (y * kSide + x),
                            drawn.GetData() + 3 * (y * kSide + x), 3) != 0)
            {
                if (differing++ == 0)
                    firstX = x, firstY = y;
            }
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << ")";
}

constexpr Rgb8 kBlack{0, 0, 0};
constexpr Rgb8 kRed{255, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Links, LinkStrokeTest,
    ::testing::Values(StrokeRow{"StraightDown", {150, 20}, {150, 240}, kBlack, false},
                      // Odd sums: the middle of the curve falls between pixels.
                      StrokeRow{"DownLeft", {151, 20}, {40, 251}, kBlack, false},
                      StrokeRow{"DownRight", {20, 20}, {283, 190}, kRed, false},
                      StrokeRow{"UpAndBack", {150, 250}, {61, 32}, kBlack, false},
                      // The middle of the curve left of the origin, between pixels.
                      StrokeRow{"MiddleLeftOfTheOrigin", {-101, 20}, {40, 181}, kRed, false},
                      StrokeRow{"Clipped", {30, 30}, {251, 267}, kBlack, true},
                      // So far away that the curve is cut to the picture before it is stroked.
                      StrokeRow{"EndFarAway", {150, 20}, {5000001, 4000000}, kRed, false},
                      StrokeRow{"StartFarAway", {-4000000, -3000001}, {130, 200}, kBlack, true},
                      // Curves that leave the picture's rows for good, down or up, near and far.
                      StrokeRow{"ToAChildFarBelow", {150, 20}, {2001, 5003}, kBlack, false},
                      StrokeRow{"ToAChildFarBelowLeft", {150, 20}, {-3001, 902}, kRed, false},
                      StrokeRow{"ToAChildJustBelow", {150, 20}, {260, 397}, kBlack, false},
                      StrokeRow{"ToAChildFarBelowClipped", {110, 70}, {7001, 16240}, kBlack, true},
                      StrokeRow{"ToAChildFarAbove", {150, 250}, {401, -3000}, kBlack, false},
                      StrokeRow{
                          "FromAParentFarAbove", {-70001, -16000}, {150, 250}, kBlack, false}),
    [](const ::testing::TestParamInfo<StrokeRow>& row) { return std::string(row.param.name); });
} // namespace
