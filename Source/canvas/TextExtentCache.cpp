/*
 * Measures node titles and labels in the node font and remembers the extents, titles by type and
 * link order, labels by text. Prepare must come first: it puts the font on the DC, drops extents
 * taken under another font or character locale, and notes whether the DC is scaled. On a scaled
 * DC, Title and Label measure afresh and store nothing.
 */
#include "canvas/TextExtentCache.h"

#include "scene/NodePicture.h"

#include "canvas/FreeStorage.h"
#include "canvas/LongText.h"
#include "text/TextConv.h"

#include <wx/dc.h>

#include <clocale>

void TextExtentCache::Prepare(wxDC& dc, const wxFont& font)
{
    m_bypass = !IsUnscaled(dc);

    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    // Copied, since a later setlocale call may overwrite the returned string.
    const std::string currentLocale = locale != nullptr ? locale : "";
    // The identity test also matches two invalid fonts, which must not reach the comparison by
    // value.
    const bool sameFont = m_font.IsSameAs(font) || (m_font.IsOk() && font.IsOk() && m_font == font);
    if (!sameFont || currentLocale != m_locale)
    {
        Clear();
        m_font = font;
        m_locale = currentLocale;
        // Skips zero when the counter wraps; Clear alone leaves this number unchanged.
        if (++m_fontGeneration == 0)
            ++m_fontGeneration;
    }
    // Measured in the node font on every path: a scaled DC measures with its current font.
    dc.SetFont(m_font);
}

void TextExtentCache::Clear()
{
    FreeStorage(m_titles);
    FreeStorage(m_labels);
    m_longTexts.Clear();
    if (++m_generation == 0)
        ++m_generation;
}

wxString TextExtentCache::TitleText(const std::string& type, unsigned linkOrder)
{
    return NodeTitleText(type, linkOrder);
}

wxSize TextExtentCache::Measure(wxDC& dc, const wxString& text)
{
    if (!m_bypass && LongTextLayouts::IsLong(text))
        return m_longTexts.Extent(dc, text);
    wxCoord width = 0;
    wxCoord height = 0;
    // Without a font argument the DC measures in its current one, set by Prepare.
    dc.GetTextExtent(text, &width, &height, nullptr, nullptr, m_bypass ? nullptr : &m_font);
    return wxSize(width, height);
}

const TextExtentCache::TitleEntry& TextExtentCache::TitleEntryOf(wxDC& dc, const std::string& type,
                                                                 unsigned linkOrder)
{
    TitleEntry& entry = *m_titles.try_emplace(type).first;
    TitleRow& row = entry.second;
    // Link order 2 on an empty row makes three slots; 0 and 1 stay at -1, unmeasured, until asked
    // for.
    if (row.size() <= linkOrder)
        row.resize(static_cast<size_t>(linkOrder) + 1, wxSize(-1, -1));
    wxSize& extent = row[linkOrder];
    if (extent.x < 0)
        extent = Measure(dc, TitleText(type, linkOrder));
    return entry;
}

const TextExtentCache::LabelEntry& TextExtentCache::LabelEntryOf(wxDC& dc, const std::string& text)
{
    const auto [it, inserted] = m_labels.try_emplace(text);
    if (inserted)
        it->second = Measure(dc, ToWide(text));
    return *it;
}

wxSize TextExtentCache::Title(wxDC& dc, const std::string& type, unsigned linkOrder)
{
    if (m_bypass)
        return Measure(dc, TitleText(type, linkOrder));
    return TitleEntryOf(dc, type, linkOrder).second[linkOrder];
}

wxSize TextExtentCache::Label(wxDC& dc, const std::string& text)
{
    if (m_bypass)
        return Measure(dc, ToWide(text));
    return LabelEntryOf(dc, text).second;
}
