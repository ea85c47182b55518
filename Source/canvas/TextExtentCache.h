// Remembers the extents of node titles and labels. Measuring text is the costly part of a
// repaint, and every repaint sizes every live node; the same string in the same font always
// measures the same, so each distinct text is measured once. The canvas owns one, in its
// RenderState.
#ifndef KESTREL_TEXTEXTENTCACHE_H
#define KESTREL_TEXTEXTENTCACHE_H

#include "canvas/LongText.h"

#include <wx/font.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class wxDC;

class TextExtentCache
{
public:
    /// Titles of one type by link order; a negative width marks an order not measured yet.
    using TitleRow = std::vector<wxSize>;
    using TitleEntry = std::pair<const std::string, TitleRow>;
    using LabelEntry = std::pair<const std::string, wxSize>;

    /// Forgets everything measured when `font` or the text locale (which decides how node
    /// strings become wide text) differ from what the entries were measured with, and sets
    /// `font` on the DC. Call before a run of lookups with that font.
    void Prepare(wxDC& dc, const wxFont& font);
    /// Forgets every entry.
    void Clear();
    /// Changes whenever the entries are forgotten, so that extents copied out of the cache
    /// can tell whether they are still valid. Never 0.
    std::uint32_t Generation() const { return m_generation; }
    /// Changes whenever Prepare finds another font or locale, and only then: what depends on
    /// how the font measures, not on the entries, holds while it stays. Never 0.
    std::uint32_t FontGeneration() const { return m_fontGeneration; }
    /// True while the DC is scaled: nothing measured then may be remembered.
    bool Bypassed() const { return m_bypass; }

    /// The extent of the node title ToWide(type) + " [" + linkOrder + "]".
    wxSize Title(wxDC& dc, const std::string& type, unsigned linkOrder);
    /// The extent of ToWide(text).
    wxSize Label(wxDC& dc, const std::string& text);

    /// The entries behind Title and Label: the text measured and its extent, measuring it
    /// first when it is missing. An entry stays where it is, unchanged, until Generation
    /// changes. Not while Bypassed.
    const TitleEntry& TitleEntryOf(wxDC& dc, const std::string& type, unsigned linkOrder);
    const LabelEntry& LabelEntryOf(wxDC& dc, const std::string& text);

    /// The title text itself, as drawn.
    static wxString TitleText(const std::string& type, unsigned linkOrder);

    /// The pieces that long texts were measured in, for drawing them the same way.
    LongTextLayouts& LongTexts() { return m_longTexts; }

private:
    wxSize Measure(wxDC& dc, const wxString& text);

    std::unordered_map<std::string, TitleRow> m_titles;
    std::unordered_map<std::string, wxSize> m_labels;
    LongTextLayouts m_longTexts;

    wxFont m_font;
    std::string m_locale;
    // A scaled DC measures in other units; it bypasses the cache.
    bool m_bypass = false;
    std::uint32_t m_generation = 1;
    std::uint32_t m_fontGeneration = 1;
};

#endif
