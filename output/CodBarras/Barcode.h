// TAsBarcode: turns a text into a sequence of bar and space widths and paints it
// on a canvas, optionally rotated and with the text beside it.
#pragma once

#include <QColor>
#include <QFont>
#include <functional>
#include <string>

class QPainter;

enum TBarcodeType : int {
    bcCode_2_5_interleaved,
    bcCode_2_5_industrial,
    bcCode_2_5_matrix,
    bcCode39,
    bcCode39Extended,
    bcCode128A,
    bcCode128B,
    bcCode128C,
    bcCode93,
    bcCode93Extended,
    bcCodeMSI,
    bcCodePostNet,
    bcCodeCodabar,
    bcCodeEAN8,
    bcCodeEAN13,
    bcCodeUPC_A,
    bcCodeUPC_E0,
    bcCodeUPC_E1,
    bcCodeUPC_Supp2,
    bcCodeUPC_Supp5,
    bcCodeEAN128A,
    bcCodeEAN128B,
    bcCodeEAN128C,
};

enum TCheckSumMethod { csmNone, csmModulo10 };
enum TBarcodeOption { bcoNone, bcoCode, bcoTyp, bcoBoth };
enum TShowTextPosition {
    stpTopLeft,
    stpTopRight,
    stpTopCenter,
    stpBottomLeft,
    stpBottomRight,
    stpBottomCenter
};

class TAsBarcode {
public:
    TAsBarcode() = default;

    int Height() const { return height_; }
    void SetHeight(int v);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& v);
    int Top() const { return top_; }
    void SetTop(int v);
    int Left() const { return left_; }
    void SetLeft(int v);
    int Modul() const { return modul_; }
    // Only 1 to 49 are accepted; other values are ignored.
    void SetModul(int v);
    double Ratio() const { return ratio_; }
    void SetRatio(double v);
    TBarcodeType Typ() const { return typ_; }
    void SetTyp(TBarcodeType v);
    bool Checksum() const { return checksum_; }
    void SetChecksum(bool v);
    TCheckSumMethod CheckSumMethod() const { return checkSumMethod_; }
    void SetCheckSumMethod(TCheckSumMethod v);
    double Angle() const { return angle_; }
    void SetAngle(double v);
    TBarcodeOption ShowText() const { return showText_; }
    void SetShowText(TBarcodeOption v);
    QFont& ShowTextFont() { return showTextFont_; }
    TShowTextPosition ShowTextPosition() const { return showTextPosition_; }
    void SetShowTextPosition(TShowTextPosition v);
    QColor Color() const { return color_; }
    void SetColor(const QColor& v);
    QColor ColorBar() const { return colorBar_; }
    void SetColorBar(const QColor& v);
    // Total width of the symbol in pixels; setting it scales Modul.
    int Width();
    void SetWidth(int wanted);
    std::function<void()> OnChange;

    // The element sequence of the text ("0"-"3" spaces, "5"-"8" bars, "A"-"D"
    // short bars). Raises praxa::PraxaError for a wrong type or a non-numeric
    // text of a digits-only type.
    std::string Encode();
    void DrawBarcode(QPainter& canvas);

    // The name drawn for a type ("Code128A", ...).
    static std::string BarcodeTypName(TBarcodeType typ);

private:
    void changed();
    void oneBarProps(char code, int& width, bool& bar, bool& shortBar) const;
    void computeWidths();
    std::string code128();

    int height_ = 0;
    std::string text_;
    int top_ = 0;
    int left_ = 0;
    int modul_ = 1;
    double ratio_ = 2.0;
    TBarcodeType typ_ = bcCodeEAN13;
    bool checksum_ = false;
    TCheckSumMethod checkSumMethod_ = csmModulo10;
    double angle_ = 0;
    TBarcodeOption showText_ = bcoNone;
    QFont showTextFont_;
    TShowTextPosition showTextPosition_ = stpTopLeft;
    QColor color_ = Qt::white;
    QColor colorBar_ = Qt::black;
    int modules_[4] = {1, 2, 3, 4};
};
