#include "gui/testdriver/captions.h"

#include "gui/runtime.h"
#include "gui/unit.h"
#include "gui/window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace yz::gui::test {

namespace {

bool hasCaption(const QString& type)
{
    for (const char* t : {unit_types::Label, unit_types::TransparentLabel, unit_types::Button, unit_types::SuperButton,
             unit_types::CheckBox, unit_types::Radio})
        if (type == QLatin1String(t))
            return true;
    return false;
}

QString withoutMnemonics(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// The text's ink relative to the start of its baseline (negative above), found by drawing it:
// the glyph boxes and advances the font reports are larger than what shows.
QRect inkAtBaseline(const QFont& font, const QString& text)
{
    const QFontMetrics fm(font);
    QImage img(fm.horizontalAdvance(text) + 16, fm.height() + 8, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(8, 4 + fm.ascent(), text);
    p.end();
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 224)
                ink |= QRect(x, y, 1, 1);
    return ink.translated(-8, -4 - fm.ascent());
}

// The ink of text laid out in `box` with `flags`: the lines as Qt breaks them, from the first
// line's highest glyph to the last line's lowest; one line from its first glyph to its last.
QRect inkOf(const QFont& font, const QRect& box, int flags, const QString& text)
{
    const QFontMetrics fm(font);
    const QRect lines = fm.boundingRect(box, flags, text);
    const QRect glyphs = inkAtBaseline(font, text);
    if (glyphs.isNull())
        return QRect();
    const int top = lines.top() + fm.ascent() + glyphs.top();
    const int bottom = lines.bottom() + 1 - fm.height() + fm.ascent() + glyphs.bottom();
    const bool oneLine = lines.height() <= fm.height();
    const int left = oneLine ? lines.left() + glyphs.left() : lines.left();
    const int right = oneLine ? lines.left() + glyphs.right() : lines.right();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

struct Measure {
    QString caption;
    QRect room;
    QRect ink;
};

Measure measureLabel(QLabel& l)
{
    // A label settles its alignment and wrapping to its height when it is first drawn.
    (void)l.grab();
    Measure m;
    m.caption = l.text();
    m.room = l.contentsRect();
    const int flags = int(l.alignment()) | (l.wordWrap() ? int(Qt::TextWordWrap) : 0);
    m.ink = inkOf(l.font(), m.room, flags, m.caption);
    return m;
}

Measure measureButton(QAbstractButton& b)
{
    Measure m;
    m.caption = withoutMnemonics(b.text());
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.text = b.text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    int align = Qt::AlignCenter;
    if (qobject_cast<QCheckBox*>(&b)) {
        contents = QStyle::SE_CheckBoxContents;
        align = Qt::AlignLeft | Qt::AlignVCenter;
    } else if (qobject_cast<QRadioButton*>(&b)) {
        contents = QStyle::SE_RadioButtonContents;
        align = Qt::AlignLeft | Qt::AlignVCenter;
    }
    const QRect r = b.style()->subElementRect(contents, &opt, &b);
    // Sideways the caption has the contents; up and down the whole button.
    m.room = QRect(r.left(), 0, r.width(), b.height());
    m.ink = inkOf(b.font(), r, align, m.caption);
    return m;
}

} // namespace

QString CaptionMisfit::describe() const
{
    const auto rect = [](const QRect& r) {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return QStringLiteral("%1.%2 \"%3\": ink %4 outside %5").arg(window, unit, caption, rect(ink), rect(room));
}

std::vector<CaptionMisfit> captionMisfits()
{
    std::vector<CaptionMisfit> out;
    for (const WindowSpec& spec : registeredWindowTypes()) {
        WindowSpec only = spec;
        only.units.clear();
        only.menus.clear();
        only.background.clear();
        only.hidden = true;
        only.centered = false;
        for (const UnitSpec& u : spec.units)
            if (hasCaption(u.type) || u.type == QLatin1String(unit_types::GroupBox))
                only.units.push_back(u);
        Window w(Runtime::current(), only);
        // Units settle their look on the resize a shown window gets; nothing reaches the screen.
        w.widget()->setAttribute(Qt::WA_DontShowOnScreen);
        w.widget()->show();
        for (const auto& u : w.units())
            if (auto misfit = captionMisfit(w, *u))
                out.push_back(*misfit);
    }
    return out;
}

std::optional<CaptionMisfit> captionMisfit(const Window& w, const Unit& u)
{
    if (!hasCaption(u.spec().type))
        return std::nullopt;
    Measure m;
    if (auto* l = qobject_cast<QLabel*>(u.widget()))
        m = measureLabel(*l);
    else if (auto* b = qobject_cast<QAbstractButton*>(u.widget()))
        m = measureButton(*b);
    else
        return std::nullopt;
    if (m.caption.trimmed().isEmpty() || m.ink.isNull() || m.room.contains(m.ink))
        return std::nullopt;
    return CaptionMisfit{w.name(), u.name(), m.caption, m.room, m.ink};
}

} // namespace yz::gui::test
