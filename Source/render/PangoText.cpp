/*
 * Converts texts to UTF-8 by hand, sets them in pango layouts in the node font, and reads extents,
 * baselines and tab positions back. PangoTextMeasurer keeps a single layout and gives it a new
 * text for each of these questions, so a method must set its text before it reads and cannot count
 * on what an earlier call left. Measure remembers its answers by text, while the other readings go
 * to pango each time.
 */
#include "render/PangoText.h"

#include "scene/TextPieces.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>

namespace
{
// The toolkit gives a font of P points an absolute size of P * 96 / 72 pixels, in whole
// pango units.
constexpr int kNodeFontUnits = kNodeFontPoints * PANGO_SCALE * 96 / 72;

} // namespace

std::string NodeTextUtf8(const wxString& text)
{
    std::string utf8;
    utf8.reserve(text.length());
    for (const wxUniChar c : text)
    {
        const wxUint32 v = c.GetValue();
        if (v < 0x80)
            utf8 += static_cast<char>(v);
        else if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return {};
        else if (v < 0x800)
        {
            // U+00E9 gives C3 A9: its top bits, 3, go into the lead byte and its low six bits into
            // the next.
            utf8 += static_cast<char>(0xC0 | (v >> 6));
            utf8 += static_cast<char>(0x80 | (v & 0x3F));
        }
        else if (v < 0x10000)
        {
            // U+20AC gives E2 82 AC.
            utf8 += static_cast<char>(0xE0 | (v >> 12));
            utf8 += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (v & 0x3F));
        }
        else
        {
            // U+1F600 gives F0 9F 98 80.
            utf8 += static_cast<char>(0xF0 | (v >> 18));
            utf8 += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (v & 0x3F));
        }
    }
    return utf8;
}

void SetNodeText(PangoLayout* layout, const wxString& text)
{
    // A text that cannot be converted clears the layout rather than leaving the former text in it.
    const std::string utf8 = NodeTextUtf8(text);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
}

PangoFontDescription* NewNodeFontDescription()
{
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kNodeFontFace);
    pango_font_description_set_style(font, PANGO_STYLE_NORMAL);
    pango_font_description_set_weight(font, PANGO_WEIGHT_NORMAL);
    // An absolute size is not scaled by the font map's resolution.
    pango_font_description_set_absolute_size(font, kNodeFontUnits);
    return font;
}

PangoLayout* NewNodeTextLayout(cairo_t* cr, const wxString& text)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = NewNodeFontDescription();
    pango_layout_set_font_description(layout, font);
    // The layout keeps a copy of its own.
    pango_font_description_free(font);
    SetNodeText(layout, text);
    return layout;
}

// Members are initialised in the order of their declaration, which must stay surface, context,
// layout: each is made from the one before. Nothing is drawn on the surface, so one pixel is
// enough.
PangoTextMeasurer::PangoTextMeasurer()
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)),
      m_cr(cairo_create(m_surface)), m_layout(NewNodeTextLayout(m_cr, wxString()))
{
}

PangoTextMeasurer::~PangoTextMeasurer()
{
    g_object_unref(m_layout);
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

TextSize PangoTextMeasurer::MeasureWhole(const wxString& text)
{
    // An empty text measures 0 x 0, as the toolkit says, not one empty line.
    // A text that cannot be converted is measured as the toolkit measures it: as no text,
    // one line high.
    if (text.empty())
        return {};
    SetNodeText(m_layout, text);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(m_layout, &width, &height);
    return {width, height};
}

TextSize PangoTextMeasurer::Measure(const wxString& text)
{
    // Answers are kept for the measurer's lifetime, so a repeated text costs one lookup.
    const auto known = m_known.find(text);
    if (known != m_known.end())
        return known->second;
    TextSize size;
    if (!IsLongText(text))
        size = MeasureWhole(text);
    else
    {
        const std::vector<std::size_t> starts = TextPieceStarts(text);
        for (std::size_t i = 0; i < starts.size(); ++i)
        {
            const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.length();
            const TextSize piece = MeasureWhole(text.substr(starts[i], end - starts[i]));
            // Pieces of 300 x 16 and 120 x 19 give 420 x 19.
            size.width += piece.width;
            size.height = std::max(size.height, piece.height);
        }
    }
    return m_known.emplace(text, size).first->second;
}

TextSize PangoTextMeasurer::Title(const std::string& type, unsigned linkOrder)
{
    return Measure(NodeTitleText(type, linkOrder));
}

TextSize PangoTextMeasurer::Label(const std::string& text) { return Measure(NodeWideText(text)); }

int PangoTextMeasurer::Baseline()
{
    SetNodeText(m_layout, "X");
    // Pango gives the baseline in its own units; this rounds it to the nearest pixel.
    return PANGO_PIXELS(pango_layout_get_baseline(m_layout));
}

std::string PangoTextMeasurer::FaceName()
{
    PangoFontDescription* wanted = NewNodeFontDescription();
    PangoFont* font = pango_context_load_font(pango_layout_get_context(m_layout), wanted);
    pango_font_description_free(wanted);
    if (font == nullptr)
        return {};
    PangoFontDescription* used = pango_font_describe(font);
    // The name belongs to the description, so it is copied before that is freed.
    const char* family = pango_font_description_get_family(used);
    std::string name = family != nullptr ? family : "";
    pango_font_description_free(used);
    g_object_unref(font);
    return name;
}

std::vector<double> PangoTextMeasurer::TabStops(const std::string& line)
{
    // Set as it is, being UTF-8 already; find and pango then count in the same bytes.
    pango_layout_set_text(m_layout, line.data(), static_cast<int>(line.size()));
    std::vector<double> stops;
    for (std::size_t at = line.find('\t'); at != std::string::npos; at = line.find('\t', at + 1))
    {
        PangoRectangle place;
        // The byte after the tab. For a tab that ends the line this is the line's end, so that tab
        // gets its figure too.
        pango_layout_index_to_pos(m_layout, static_cast<int>(at + 1), &place);
        stops.push_back(static_cast<double>(place.x) / PANGO_SCALE);
    }
    return stops;
}
