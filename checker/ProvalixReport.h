// The checker's report: a list of paragraphs (headings, status lines with their
// picture, blank lines) kept apart from the view that draws them, so the content
// can be read without looking at pixels.
#pragma once

#include <QImage>
#include <QTextEdit>
#include <string>
#include <vector>

namespace praxa {

// Text styles of the report (the indexes of the style component).
enum ReportTextStyle {
    kTextNormal = 0,
    kTextSubheading = 2,
    kTextSubOk = 7,
    kTextSubOkLine = 10,
};

// Paragraph styles of the report.
enum ReportParagraphStyle {
    kParagraphPlain = 0,
    kParagraphBackground = 2,
    kParagraphIndented = 3,
};

// Pictures of the status lines (indexes of the picture list).
enum ReportPicture {
    kPictureNone = -1,
    kPictureOk = 0,
    kPictureFailed = 1,
    kPictureWarning = 4,
};

struct ReportSpan {
    std::string text; // UTF-8
    int style = kTextNormal;
    bool operator==(const ReportSpan&) const = default;
};

struct ReportParagraph {
    int paragraphStyle = kParagraphPlain;
    int picture = kPictureNone;
    std::vector<ReportSpan> spans;
    // The paragraph's text without styles.
    std::string text() const;
};

class ProvalixReport {
public:
    void clear() { paragraphs_.clear(); }
    // A new paragraph in style 2 holding the text in style 2.
    void addHeading(const std::string& text);
    // A new paragraph in style 3 that begins with a picture, followed by the spans.
    void addStatusLine(int picture, std::vector<ReportSpan> spans);
    // A new empty paragraph in style 0.
    void addBlank();

    const std::vector<ReportParagraph>& paragraphs() const { return paragraphs_; }

private:
    std::vector<ReportParagraph> paragraphs_;
};

// The picture list of the report.
QImage reportPicture(int index);

// The read-only rich-text view that shows a report.
class ReportView : public QTextEdit {
    Q_OBJECT
public:
    explicit ReportView(QWidget* parent = nullptr);
    // Lays out and repaints the whole report.
    void format(const ProvalixReport& report);

protected:
    // The status pictures come from the picture list, not from files.
    QVariant loadResource(int type, const QUrl& name) override;
};

} // namespace praxa
