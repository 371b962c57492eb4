// The read-only rich-text views of the submission dialogs: paragraphs added one
// by one with a text style and a paragraph style.
#pragma once

#include <QTextEdit>

namespace praxa {

struct EstiloTexto {
    const char* fuente;
    bool negrita;
    QColor color;
};
// "Normal text" (Tahoma), "Heading" (Arial, bold, black), "Normal text" in red.
extern const EstiloTexto kTextoNormal;
extern const EstiloTexto kTextoTitulo;
extern const EstiloTexto kTextoRojo;

enum class EstiloParrafo { Izquierda, Justificado, JustificadoSangrado };

class VistaTexto : public QTextEdit {
    Q_OBJECT
public:
    explicit VistaTexto(const QString& nombre, QWidget* parent);
    // Empties the view.
    void limpiar();
    void anadir(const QString& texto, const EstiloTexto& estilo, EstiloParrafo parrafo);
    // The paragraphs' texts, in order (empty paragraphs included).
    QStringList parrafos() const;

signals:
    // Enter (13) and Escape (27) typed in the view.
    void tecla(int codigo);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool vacio_ = true;
};

} // namespace praxa
