// TCodPuntos: a barcode block of the form. Form data only: the form loads it and
// registers its fields; no operation reads it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class TCodPuntos : public QObject {
    Q_OBJECT
public:
    explicit TCodPuntos(QObject* parent = nullptr) : QObject(parent) {}

    QString Nombre;    // "cod1" to "cod4"
    QString ImagenPDF; // "im0" to "im3"

    // The registered controls in loading order (not owned).
    const std::vector<QPointer<QObject>>& Controles() const { return controles_; }
    void Registrar(QObject* control) { controles_.emplace_back(control); }

private:
    std::vector<QPointer<QObject>> controles_;
};
