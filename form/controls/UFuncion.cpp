/*
 * Sums numbers read from named controls of the owning form and writes the total into the result
 * controls. Calcular finds each item's control by object name under FormActua, reads it through
 * textoDeControl and writes back through ponerTextoDeControl, both of which pick their branch by
 * the control's Qt type.
 */
#include "form/controls/UFuncion.h"

#include "form/application/FormNumbers.h"
#include "form/controls/MemoEx.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

TFuncion::TFuncion(QObject* owner) : QObject(owner) {}

// A null or unmatched control gives an empty text, which Calcular skips.
QString textoDeControl(const QObject* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text();
    }
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(control)) {
        return memo->toPlainText();
    }
    if (auto* memo = qobject_cast<const QTextEdit*>(control)) {
        return memo->toPlainText();
    }
    if (auto* combo = qobject_cast<const QComboBox*>(control)) {
        return combo->currentText();
    }
    return {};
}

bool ponerTextoDeControl(QObject* control, const QString& texto) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(texto);
    } else if (auto* own = qobject_cast<TMemoEx*>(control)) {
        own->setText(texto); // program text, kept whole
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->setPlainText(texto);
    } else if (auto* memo = qobject_cast<QTextEdit*>(control)) {
        memo->setPlainText(texto);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setCurrentText(texto);
    } else {
        return false;
    }
    return true;
}

void TFuncion::Calcular() {
    QObject* form = FormActua();
    if (!form) {
        return;
    }
    // Values are summed as 64-bit integers. Items with a missing or empty control add nothing, so
    // 1050, a negative 325 and one empty field total 725.
    std::int64_t total = 0;
    for (const TCamposItem& item : Campos) {
        if (item.CampoResultado) {
            continue;
        }
        const QObject* control = form->findChild<QObject*>(item.Campo);
        const QString texto = textoDeControl(control);
        if (texto.isEmpty()) {
            continue;
        }
        const std::int64_t valor = TextoACentimos(NormalizarNumero(texto.toStdString()));
        total += item.Signo == TSigno::sgNegativo ? -valor : valor;
    }
    const QString resultado = QString::fromStdString(CentimosATexto(total));
    // Every result item gets the same text; one whose control is not found is passed over.
    for (const TCamposItem& item : Campos) {
        if (item.CampoResultado) {
            if (QObject* control = form->findChild<QObject*>(item.Campo)) {
                ponerTextoDeControl(control, resultado);
            }
        }
    }
}
