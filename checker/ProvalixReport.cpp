/*
 * Keeps the checker's report as plain paragraph data and renders it into a read-only rich-text
 * view. ProvalixReport only appends paragraphs. ReportView::format clears its document and
 * rebuilds every block from that list. It maps style numbers to character and block formats, and
 * status pictures to image names that loadResource answers by painting reportPicture. Each format
 * call therefore redraws the whole report from the start.
 */
#include "checker/ProvalixReport.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace praxa {

// Joins the spans in order; an empty span list gives the empty string.
std::string ReportParagraph::text() const {
    std::string all;
    for (const auto& span : spans) {
        all += span.text;
    }
    return all;
}

void ProvalixReport::addHeading(const std::string& text) {
    paragraphs_.push_back({kParagraphBackground, kPictureNone, {{text, kTextSubheading}}});
}

void ProvalixReport::addStatusLine(int picture, std::vector<ReportSpan> spans) {
    paragraphs_.push_back({kParagraphIndented, picture, std::move(spans)});
}

void ProvalixReport::addBlank() {
    // The single empty span makes the paragraph a real, empty block in the view.
    paragraphs_.push_back({kParagraphPlain, kPictureNone, {{std::string(), kTextNormal}}});
}

// Each picture is painted at 16 by 16 pixels on a transparent background; any index other than 0,
// 1 or 4 gives a fully transparent image.
QImage reportPicture(int index) {
    constexpr int size = 16;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen mark(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (index) {
    case kPictureOk:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(46, 160, 67));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setPen(mark);
        p.drawPolyline(QPolygonF({{4.5, 8.5}, {7, 11}, {11.5, 5}}));
        break;
    case kPictureFailed:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 40, 40));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setPen(mark);
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
        break;
    case kPictureWarning: {
        QPainterPath triangle;
        triangle.moveTo(8, 0.5);
        triangle.lineTo(15.5, 15);
        triangle.lineTo(0.5, 15);
        triangle.closeSubpath();
        p.setPen(QPen(QColor(150, 110, 0), 1));
        p.setBrush(QColor(245, 190, 20));
        p.drawPath(triangle);
        p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 5), QPointF(8, 9.5));
        p.drawPoint(QPointF(8, 12.5));
        break;
    }
    default:
        break;
    }
    return image;
}

namespace {

// Look of the text styles the report uses.
QTextCharFormat charFormat(int style) {
    QTextCharFormat f;
    f.setForeground(Qt::black);
    // Unknown styles, kTextNormal included, get 10-point Arial; only the heading style is white,
    // every other style black.
    switch (style) {
    case kTextSubheading:
        f.setFontFamilies({QStringLiteral("Arial")});
        f.setFontPointSize(10);
        f.setFontWeight(QFont::Bold);
        f.setForeground(Qt::white);
        break;
    case kTextSubOk:
        f.setFontFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
        f.setFontPointSize(8);
        break;
    case kTextSubOkLine:
        f.setFontFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
        f.setFontPointSize(8);
        f.setFontUnderline(true);
        break;
    default:
        f.setFontFamilies({QStringLiteral("Arial")});
        f.setFontPointSize(10);
        break;
    }
    return f;
}

QTextBlockFormat blockFormat(int style) {
    QTextBlockFormat f;
    // Plain and unknown styles keep the default block format with no margins.
    switch (style) {
    case kParagraphBackground:
        // Blue band: 2 before, 10 after, background 14986888 (BGR) = RGB 136,174,228.
        f.setTopMargin(2);
        f.setBottomMargin(10);
        f.setBackground(QColor(136, 174, 228));
        f.setLeftMargin(2);
        f.setRightMargin(2);
        break;
    case kParagraphIndented:
        f.setLeftMargin(15);
        f.setAlignment(Qt::AlignJustify);
        break;
    default:
        break;
    }
    return f;
}

} // namespace

ReportView::ReportView(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setObjectName(QStringLiteral("rv1"));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

QVariant ReportView::loadResource(int type, const QUrl& name) {
    const QString prefix = QStringLiteral("imagelist1:");
    // Names have the form "imagelist1:4"; the rest is read with toInt, which gives 0, the ok
    // picture, for anything that is not a number.
    if (type == QTextDocument::ImageResource && name.toString().startsWith(prefix)) {
        return reportPicture(name.toString().mid(prefix.size()).toInt());
    }
    return QTextEdit::loadResource(type, name);
}

void ReportView::format(const ProvalixReport& report) {
    QTextDocument* doc = document();
    doc->clear();
    QTextCursor cursor(doc);
    // A cleared document still holds one empty block, so the first paragraph takes that block's
    // format instead of inserting another, which would open the report with an empty line.
    bool first = true;
    for (const auto& paragraph : report.paragraphs()) {
        if (first) {
            cursor.setBlockFormat(blockFormat(paragraph.paragraphStyle));
            first = false;
        } else {
            cursor.insertBlock(blockFormat(paragraph.paragraphStyle));
        }
        // The picture goes in before the spans, centred on the text line.
        if (paragraph.picture != kPictureNone) {
            QTextImageFormat image;
            image.setName(QStringLiteral("imagelist1:%1").arg(paragraph.picture));
            image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            cursor.insertImage(image);
        }
        for (const auto& span : paragraph.spans) {
            cursor.insertText(QString::fromUtf8(span.text), charFormat(span.style));
        }
    }
    // Keep the newest lines in sight while the checks run.
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
    viewport()->update();
}

} // namespace praxa
