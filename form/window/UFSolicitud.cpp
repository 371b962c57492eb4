/*
 * Holds one application's data in a window: it opens the application's XML file under a file lock,
 * fills the named controls and grids from the stored fields and tables, and writes them back when
 * saving. Whether there are unsaved changes is decided by hashing what the controls show and
 * comparing that with the saved hash and the hash taken at opening. Closing asks whether to save
 * and ends in closing, keeping or minimising the window. Work still running is registered through
 * EnCurso objects, and a close requested during that work waits until alTerminar finds nothing
 * pending. abrirDatos must run before recordarApertura, and documentoParaGuardar before
 * recordarGuardado.
 */
#include "form/window/UFSolicitud.h"

#include "form/controls/CheckBoxEx.h"
#include "form/controls/ComboBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/text/Errors.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

namespace {

// Widgets the program names; Qt's own inner widgets carry no name or "qt_...".
bool nombrado(const QObject* object) {
    // An empty name counts as unnamed, so such objects never reach ComponentesEnOrden and are
    // never saved or loaded.
    const QString name = object->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// An application name becomes a path: refuse anything that could leave the
// applications folder.
void comprobarNombre(const QString& name) {
    // Blank names, "." and "..", and any name containing a slash, a backslash or a control
    // character (below 0x20, or DEL) are refused. For example "a/b" and ".." both throw before any
    // path is built.
    const bool bad = name.trimmed().isEmpty() || name == QLatin1String(".") ||
                     name == QLatin1String("..") || std::ranges::any_of(name, [](QChar ch) {
                         return ch == QChar('/') || ch == QChar('\\') || ch.unicode() < 0x20 ||
                                ch.unicode() == 0x7F;
                     });
    if (bad) {
        // RutaArchivo calls this check, so every caller of RutaArchivo can throw this error.
        throw praxa::PraxaError("Nom de sol\u00b7licitud no v\u00e0lid: \"" + name.toStdString() +
                                "\"");
    }
}

// The list index a stored value names, when the list has that entry (or it is
// -1, nothing chosen).
std::optional<int> indiceLista(const std::string& text, int count) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars reads a plain decimal integer and accepts no leading spaces or '+'. Out-of-range
    // text gives a non-zero ec.
    const auto [end, ec] = std::from_chars(first, last, value);
    // With count 4: "3" and "-1" pass, while "4", "3x" and "" fail. end != last rejects trailing
    // text.
    if (text.empty() || ec != std::errc() || end != last || value < -1 || value >= count) {
        return std::nullopt;
    }
    return value;
}

// toStdString yields UTF-8 bytes.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// Grid cells are mostly short ASCII texts: written into one reused buffer
// without a conversion of their own.
void utf8Into(const QString& text, std::string& out) {
    // The reserve counts UTF-16 units, which is exact when every character is ASCII.
    out.clear();
    out.reserve(static_cast<size_t>(text.size()));
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x80) {
            // On the first non-ASCII unit the bytes already pushed are dropped and the whole text
            // is converted, so the result always equals toStdString.
            out = text.toStdString();
            return;
        }
        out.push_back(static_cast<char>(ch.unicode()));
    }
}

} // namespace

TFSolicitud::TFSolicitud(QWidget* parent)
    : QWidget(parent), dispatcher_(new praxa::FocusDispatcher(this)) {
    // An accepted close deletes this widget, so nothing may use the window after closeEvent
    // accepts.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 450);
    // When the focus dispatcher finishes, alTerminar runs, so a close postponed while it was
    // dispatching can go ahead.
    connect(dispatcher_, &praxa::FocusDispatcher::terminado, this, [this] { alTerminar(); });
}

TFSolicitud::~TFSolicitud() = default;

TFSolicitud::EnCurso::EnCurso(TFSolicitud& ventana, std::function<void()> cancelar)
    : ventana_(&ventana), cancelar_(std::move(cancelar)) {
    // While this object lives, Ocupada reports the window as busy. cancelar_ is what
    // CancelarOperaciones calls to end it early.
    ventana.operaciones_.push_back(this);
}

TFSolicitud::EnCurso::~EnCurso() {
    // Only while it still points to a window: it leaves the list first, so alTerminar sees the
    // window without this operation.
    if (ventana_) {
        std::erase(ventana_->operaciones_, this);
        ventana_->alTerminar();
    }
}

bool TFSolicitud::Ocupada() const {
    // Busy while any EnCurso is alive or the dispatcher is delivering focus.
    return !operaciones_.empty() || dispatcher_->despachando();
}

void TFSolicitud::CancelarOperaciones() {
    // The loop runs over a copy, because a cancel callback may destroy its EnCurso, which erases
    // itself from operaciones_ during the loop.
    for (EnCurso* op : std::vector<EnCurso*>(operaciones_)) {
        if (op->cancelar_) {
            op->cancelar_();
        }
    }
}

void TFSolicitud::alTerminar() {
    // Nothing happens until the last operation has ended.
    if (Ocupada()) {
        return;
    }
    emit Libre();
    // exchange reads the flag and clears it, so each postponed close is scheduled at most once.
    if (std::exchange(cierrePendiente_, false)) {
        // Not from inside the code that has just ended: from the event loop.
        QTimer::singleShot(0, this, [this] {
            // The window may have been closed by another path between scheduling and the timer
            // firing.
            if (cerrada_) {
                return;
            }
            // Inside an MDI area the frame is closed, so the frame goes as well as this widget.
            if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
                sub->close();
            } else {
                close();
            }
        });
    }
}

QList<QObject*> TFSolicitud::ComponentesEnOrden() const {
    // All named descendants, searched recursively. Fields are written in this order.
    QList<QObject*> all = findChildren<QObject*>();
    all.removeIf([](const QObject* o) { return !nombrado(o); });
    return all;
}

std::filesystem::path TFSolicitud::RutaArchivo() const {
    // The name is checked before any path is built. An invalid name throws here.
    comprobarNombre(Nombre);
    // The application's real file: the extension may be in any letter case.
    return FicheroDatos::applicationFile(utf8(praxa::principal().ObtenerRutaSolicitudes()),
                                         utf8(Nombre));
}

void TFSolicitud::Renombrar(const QString& nombre) {
    // The name changes even when the new lock cannot be taken. Any exception, including
    // SolicitudOcupada, is swallowed here.
    Nombre = nombre;
    try {
        bloqueo_ = tomarBloqueo();
    } catch (const std::exception&) {
        bloqueo_.reset(); // the old name's hold is no longer this window's
    }
}

std::shared_ptr<praxa::FileLock> TFSolicitud::tomarBloqueo() const {
    const std::filesystem::path file = RutaArchivo();
    praxa::FileLock::Estado estado = praxa::FileLock::Estado::Sin;
    std::shared_ptr<praxa::FileLock> bloqueo = praxa::FileLock::tomar(
        FicheroDatos::applicationLockFile(file.parent_path(), utf8(Nombre)), &estado);
    if (estado == praxa::FileLock::Estado::Ocupado) {
        // Another holder has the lock. For any other state the pointer is returned as tomar gave
        // it.
        throw FicheroDatos::SolicitudOcupada(utf8(Nombre));
    }
    // Without a lock file (a folder this user may not write to) no save can
    // overwrite anything either.
    return bloqueo;
}

void TFSolicitud::EscribirCampos(FicheroDatos::TXMLCamposType Campos) {
    // Existing entries are removed first, so the list holds only the controls now present.
    Campos.Clear();
    for (QObject* o : ComponentesEnOrden()) {
        std::string valor;
        // The first matching kind wins. Unnamed or other kinds of control are skipped.
        if (auto* edit = qobject_cast<TPBEditEx*>(o)) {
            valor = utf8(edit->text());
        } else if (auto* memo = qobject_cast<TMemoEx*>(o)) {
            valor = utf8(memo->Text());
        } else if (auto* box = qobject_cast<QCheckBox*>(o)) {
            // Checked is stored as "S" and unchecked as "N", which LeerCampos reads back.
            valor = box->isChecked() ? "S" : "N";
        } else if (auto* combo = qobject_cast<QComboBox*>(o)) {
            // The index is stored in decimal, -1 when nothing is chosen, which is the form
            // indiceLista accepts.
            valor = std::to_string(combo->currentIndex());
        } else {
            continue;
        }
        FicheroDatos::TXMLCampoType campo = Campos.Add();
        campo.Set_nombre(utf8(o->objectName()));
        campo.Set_valor(valor);
    }
}

void TFSolicitud::EscribirTablas(FicheroDatos::TXMLTablasType Tablas) {
    for (QObject* o : ComponentesEnOrden()) {
        auto* grid = qobject_cast<praxa::StringGrid*>(o);
        if (!grid) {
            continue;
        }
        const std::string id = utf8(grid->objectName());
        FicheroDatos::TXMLTablaType tabla;
        bool found = false;
        // A table with the grid's id is reused, otherwise one is added. Tables whose grids are not
        // in this window are left as they are.
        for (int i = 0; i < Tablas.Count() && !found; ++i) {
            tabla = Tablas.Get_tabla(i);
            found = tabla.Get_id() == id;
        }
        if (!found) {
            tabla = Tablas.Add();
        }
        tabla.Set_id(id);
        FicheroDatos::TXMLFilasType filas = tabla.Get_filas();
        filas.Clear();
        // Rows 1..RowCount: the last one is the row below the grid, and each row
        // carries the cell right of the last column (a row identifier).
        const praxa::GridData& data = grid->Datos();
        std::string cell;
        // Grid row 0 is never written. With ColCount 3 and RowCount 2, two rows of four cells are
        // stored, taken from grid rows 1 and 2.
        for (int r = 0; r < data.RowCount(); ++r) {
            FicheroDatos::TXMLFilaType fila = filas.Add();
            for (int c = 0; c <= data.ColCount(); ++c) {
                utf8Into(data.Cells(c, r + 1), cell);
                fila.Add(cell);
            }
        }
    }
}

void TFSolicitud::LeerCampos(FicheroDatos::TXMLCamposType Campos) {
    QHash<QString, QObject*> byName;
    for (QObject* o : ComponentesEnOrden()) {
        // insert replaces an entry with the same name, so with duplicate names the last object in
        // the list wins.
        byName.insert(o->objectName(), o);
    }
    const int count = Campos.Count();
    for (int i = 0; i < count; ++i) {
        FicheroDatos::TXMLCampoType campo = Campos.Get_campo(i);
        // A stored field naming no control here gives nullptr and is ignored.
        QObject* o = byName.value(QString::fromStdString(campo.Get_nombre()));
        if (!o) {
            continue;
        }
        const std::string valor = campo.Get_valor();
        if (auto* edit = qobject_cast<TPBEditEx*>(o)) {
            edit->setText(QString::fromStdString(valor));
        } else if (auto* memo = qobject_cast<TMemoEx*>(o)) {
            memo->setText(QString::fromStdString(valor));
        } else if (auto* box = qobject_cast<QCheckBox*>(o)) {
            // Any value other than "S" leaves the box unchecked.
            box->setChecked(valor == "S");
        } else if (auto* combo = qobject_cast<QComboBox*>(o)) {
            const std::optional<int> index = indiceLista(valor, combo->count());
            if (!index) {
                // Left empty for the user to choose again: one bad value must not
                // keep the whole application from opening.
                avisarApertura(QStringLiteral("El camp \"") + NombreDeCampo(o) +
                               QStringLiteral("\" no pot mostrar el valor desat \"") +
                               Extracto(QString::fromStdString(valor)) +
                               QStringLiteral("\": s'ha deixat buit."));
            }
            // A valid value selects its entry, including -1 for none. An invalid one clears the
            // selection.
            combo->setCurrentIndex(index.value_or(-1));
        }
    }
}

void TFSolicitud::LeerTablas(FicheroDatos::TXMLTablasType Tablas) {
    // Rows and cells in document order, each visited once; each grid is laid out
    // once, when it is filled.
    for (const FicheroDatos::TXMLTablaType tabla : Tablas.Items()) {
        // The id is looked up by object name among all descendants. Tables with no matching grid
        // are skipped.
        auto* grid = findChild<praxa::StringGrid*>(QString::fromStdString(tabla.Get_id()));
        if (!grid) {
            continue;
        }
        praxa::GridData& data = grid->Datos();
        const praxa::GridData::UpdateBatch batch(data);
        FicheroDatos::TXMLFilasType filas = tabla.Get_filas();
        // At least one row remains even when the table stored none.
        data.setRowCount(std::max(1, filas.Count()));
        int k = 0;
        for (const FicheroDatos::TXMLFilaType fila : filas.Items()) {
            int c = 0;
            for (const pugi::xml_node columna : fila.Nodes()) {
                // Cells go to column c, row k + 1, in document order, which matches the layout
                // EscribirTablas writes.
                data.setCells(c++, k + 1, QString::fromUtf8(columna.child_value()));
            }
            ++k;
        }
    }
}

QString TFSolicitud::NombreDeCampo(const QObject* control) {
    // The field's own display name is used when the control is a CampoEx and that name is not
    // empty, otherwise the object name.
    const auto* campo = dynamic_cast<const praxa::CampoEx*>(control);
    const QString nombre = campo ? campo->NombreCampo() : QString();
    return nombre.isEmpty() ? control->objectName() : nombre;
}

QString TFSolicitud::Extracto(const QString& valor) {
    constexpr qsizetype kMaximo = 40;
    // A 50-character value becomes its first 40 characters plus an ellipsis (41 in all). A
    // 40-character value stays whole.
    return valor.size() <= kMaximo ? valor : valor.left(kMaximo) + QChar(0x2026);
}

void TFSolicitud::informarApertura(const QStringList& errores) {
    // The warnings gathered while loading come first, then the errors passed in. Both avisos_ and
    // danyFitxer_ are emptied, so a second call shows nothing.
    QStringList lineas = avisos_;
    avisos_.clear();
    lineas << errores;
    const QString dany = QString::fromStdString(std::exchange(danyFitxer_, {}));
    // Without damage and without warnings, no dialog is shown.
    if (lineas.isEmpty() && dany.isEmpty()) {
        return;
    }
    QString texto;
    // A damaged file is reported first. The advice at the end then covers all the data, not only
    // the listed fields.
    if (!dany.isEmpty()) {
        texto = QStringLiteral("El fitxer de la sol\u00b7licitud \"") + Nombre +
                QStringLiteral("\" est\u00e0 malm\u00e8s o s'ha modificat fora d'aquest "
                               "programa: ") +
                dany + QStringLiteral(".\n\n");
    }
    if (!lineas.isEmpty()) {
        texto += (dany.isEmpty() ? QStringLiteral("Alguns valors desats a la sol\u00b7licitud \"") +
                                       Nombre + QChar('"')
                                 : QStringLiteral("A m\u00e9s, alguns valors desats")) +
                 QStringLiteral(" no es poden mostrar tal com s\u00f3n:\n\n- ") +
                 lineas.join(QStringLiteral("\n- ")) + QStringLiteral("\n\n");
    }
    texto += dany.isEmpty()
                 ? QStringLiteral("Comprovi aquests camps abans de desar la sol\u00b7licitud.")
                 : QStringLiteral("Comprovi totes les dades abans de desar la sol\u00b7licitud: "
                                  "en desar-la, el fitxer passar\u00e0 a tenir el que mostra "
                                  "aquesta finestra.");
    praxa::ui().messageBox(windowTitle(), texto, praxa::MsgIcon::Warning, praxa::MsgButtons::Ok,
                           praxa::MsgButton::Ok, this);
}

bool TFSolicitud::Abrir(const QString& nombre) {
    // errores stays alive across loading and the opening hash, so textos() is read after both
    // steps. An exception from abrirDatos leaves the function before any report is shown.
    praxa::ErroresRecogidos errores;
    abrirDatos(nombre);
    recordarApertura();
    informarApertura(errores.textos());
    return true;
}

void TFSolicitud::abrirDatos(const QString& nombre) {
    avisos_.clear();
    Nombre = nombre;
    // Idioma 1 or 2 gives the Catalan title.
    setWindowTitle((Idioma == 1 || Idioma == 2 ? QStringLiteral("Sol\u00b7licitud: ")
                                               : QStringLiteral("Expediente: ")) +
                   Nombre);
    // The lock is held in a local and the document is read into a new one. Until every read and
    // check succeeds, bloqueo_, Documento and Solicitud keep their previous values, while Nombre,
    // the title and avisos_ have already changed.
    std::shared_ptr<praxa::FileLock> bloqueo = tomarBloqueo();
    auto doc = std::make_unique<pugi::xml_document>();
    FicheroDatos::TXMLSolicitudType root = FicheroDatos::readApplicationFile(*doc, RutaArchivo());
    // Before anything reads the document (a getter adds a missing element).
    danyFitxer_ = FicheroDatos::danyIntegritat(*doc);
    // The file stamp lets documentoParaGuardar later tell whether the file changed on disk.
    fichero_ = praxa::fileStamp(RutaArchivo());
    bloqueo_ = std::move(bloqueo);
    Documento = std::move(doc);
    Solicitud = root;
    FicheroDatos::TXMLDatosType datos = Solicitud.Get_datos();
    // SinDatos is true when the file stores no fields at all.
    SinDatos = datos.Get_campos().Count() == 0;
    Hash = Solicitud.Get_cabecera().Get_hash();
    Estado = QString::fromStdString(Solicitud.Get_cabecera().Get_estado());
    // Fields are loaded before tables.
    LeerCampos(datos.Get_campos());
    LeerTablas(datos.Get_tablas());
}

void TFSolicitud::escribirDatos(FicheroDatos::TXMLSolicitudType solicitud) {
    FicheroDatos::TXMLDatosType datos = solicitud.Get_datos();
    // Both lists are emptied, so every table is added afresh and nothing stored earlier survives.
    datos.Get_campos().Clear();
    datos.Get_tablas().Clear();
    EscribirCampos(datos.Get_campos());
    EscribirTablas(datos.Get_tablas());
}

void TFSolicitud::Guardar() {
    const std::string codigo =
        Documento ? Solicitud.Get_cabecera().Get_codigoMELVA() : std::string();
    const std::filesystem::path file = RutaArchivo();
    std::unique_ptr<pugi::xml_document> leido;
    FicheroDatos::TXMLSolicitudType root;
    pugi::xml_document& doc = documentoParaGuardar(leido, root);
    root.Get_cabecera().Set_codigoMELVA(codigo);
    escribirDatos(root);
    // The hash goes into root before the write. If writing throws, the in-memory state still
    // counts as unsaved.
    const std::string hash = FicheroDatos::updateHash(root);
    FicheroDatos::writeApplicationFile(doc, file);
    // Only a written file changes what counts as saved.
    recordarGuardado(hash, std::move(leido), root);
}

pugi::xml_document& TFSolicitud::documentoParaGuardar(std::unique_ptr<pugi::xml_document>& leido,
                                                      FicheroDatos::TXMLSolicitudType& root) {
    const std::filesystem::path file = RutaArchivo();
    const std::optional<praxa::FileStamp> ahora = praxa::fileStamp(file);
    // Set only in the second case below.
    deNuevo_ = false;
    // Unchanged on disk since it was last read or written: the in-memory document is saved over
    // it.
    if (Documento && fichero_ && ahora == fichero_) {
        root = Solicitud;
        return *Documento;
    }
    // The file counts as this program's when it still exists and either has the same contents as
    // the stamp or FicheroDatos::writtenHere says so.
    const bool propio =
        ahora && ((fichero_ && ahora->sameContents(*fichero_)) || FicheroDatos::writtenHere(file));
    // The file is missing, or was changed by someone else. The window's data is saved over it, and
    // recordarGuardado then tells the user.
    if (Documento && !propio) {
        deNuevo_ = true;
        root = Solicitud;
        return *Documento;
    }
    // Otherwise, or when nothing was ever loaded, the file is read again and the controls are
    // written into that copy.
    leido = std::make_unique<pugi::xml_document>();
    root = FicheroDatos::readApplicationFile(*leido, file);
    return *leido;
}

std::string TFSolicitud::hashControles() {
    // This writes the controls into Solicitud, so each call also changes the loaded document.
    escribirDatos(Solicitud);
    return FicheroDatos::computeHash(Solicitud);
}

void TFSolicitud::recordarApertura() {
    try {
        // Taken after loading, so values the controls changed on load (such as a cleared list)
        // count as unchanged. An empty result matches nothing in SinCambios.
        hashApertura_ = Documento ? hashControles() : std::string();
    } catch (const std::exception&) {
        hashApertura_.clear();
    }
}

void TFSolicitud::recordarGuardado(const std::string& hash,
                                   std::unique_ptr<pugi::xml_document> leido,
                                   FicheroDatos::TXMLSolicitudType root) {
    // A fresh read made by documentoParaGuardar becomes the loaded document. Otherwise root
    // already belongs to Documento.
    if (leido) {
        Documento = std::move(leido);
    }
    Solicitud = root;
    const std::filesystem::path file = RutaArchivo();
    // A new stamp makes the next save take the fast path in documentoParaGuardar.
    fichero_ = praxa::fileStamp(file);
    Hash = hash;
    // What the opening showed is no longer what the file holds.
    hashApertura_ = hash;
    // Reports attached before the files were kept private are tightened now.
    praxa::makeTreePrivate(file.parent_path() / utf8(Nombre));
    if (deNuevo_) {
        deNuevo_ = false;
        praxa::ui().messageBox(
            windowTitle(),
            QStringLiteral("La sol\u00b7licitud \"") + Nombre +
                QStringLiteral("\" s'ha eliminat o substitu\u00eft fora d'aquest programa "
                               "mentre era oberta: s'ha desat de nou amb les dades d'aquesta "
                               "finestra."),
            praxa::MsgIcon::Information, praxa::MsgButtons::Ok, praxa::MsgButton::Ok, this);
    }
}

bool TFSolicitud::SinCambios() {
    // With nothing loaded there is nothing to compare, so closing asks.
    if (!Documento) {
        return false;
    }
    bool igual = false;
    try {
        const std::string actual = hashControles();
        // The controls count as unchanged when they match either the saved hash or what the
        // opening showed.
        igual = actual == Hash || (!hashApertura_.empty() && actual == hashApertura_);
    } catch (const std::exception&) {
        igual = false;
    }
    const std::string estado = Solicitud.Get_cabecera().Get_estado();
    // A presented application never counts as changed, whatever the controls hold.
    return igual || estado == "Presentada" || estado == "PresentadaM";
}

void TFSolicitud::ComprobarObligatorios(const VectorControles& Vector) {
    // Idioma 1 or 2 gives the Catalan message.
    const bool catalan = Idioma == 1 || Idioma == 2;
    auto mensaje = [catalan](const QString& name) {
        return catalan
                   ? QStringLiteral("El camp \"") + name + QStringLiteral("\" no pot estar buit.")
                   : QStringLiteral("El campo \"") + name +
                         QStringLiteral("\" no puede estar vac\u00edo.");
    };
    praxa::IErrores& errores = praxa::principal().Errores();
    // Mandatory while the master field has text, or always without one.
    auto falta = [](const praxa::CampoEx& field, const QString& own) {
        if (QWidget* master = field.ObligadoSi()) {
            return !praxa::textoControl(master).isEmpty() && own.isEmpty();
        }
        return own.isEmpty();
    };
    for (QWidget* control : Vector) {
        if (auto* edit = qobject_cast<TPBEditEx*>(control)) {
            // Skipped when not mandatory, or when disabled and coloured other than white. A
            // disabled white field is still checked.
            if (!edit->Obligado() || (!edit->isEnabled() && edit->Color() != praxa::kColorWhite)) {
                continue;
            }
            if (falta(*edit, edit->text())) {
                QWidget* target =
                    edit->CompoFoco() ? static_cast<QWidget*>(edit->CompoFoco()) : edit;
                errores.AnadirError(Nombre, mensaje(edit->NombreCampo()), target);
            }
        } else if (auto* memo = qobject_cast<TMemoEx*>(control)) {
            if (memo->Obligado() && falta(*memo, memo->toPlainText())) {
                errores.AnadirError(Nombre, mensaje(memo->NombreCampo()), memo);
            }
        } else if (auto* combo = qobject_cast<TComboBoxExt*>(control)) {
            if (combo->Obligado() && falta(*combo, combo->currentText())) {
                errores.AnadirError(Nombre, mensaje(combo->NombreCampo()), combo);
            }
        } else if (auto* box = qobject_cast<TCheckBoxEx*>(control)) {
            TGrupoEx* group = box->Grupo();
            if (!group) {
                continue;
            }
            const std::vector<TCheckBoxEx*> members = group->Miembros();
            // Only the group's first member reports, so each empty mandatory group gives one
            // error.
            if (members.empty() || members.front() != box) {
                continue;
            }
            if (group->Obligado && !group->AlgunoMarcado()) {
                errores.AnadirError(Nombre, mensaje(group->Nombre), box);
            }
        }
    }
}

void TFSolicitud::ListaControles(QWidget* Contenedor, VectorControles& Vector) {
    Vector.clear();
    if (!Contenedor) {
        return;
    }
    // Tab order is the order of the window's focus chain.
    QHash<const QWidget*, int> orden;
    // The order starts at the top-level window, so every widget in its focus chain gets a
    // position.
    QWidget* start = Contenedor->window();
    int i = 0;
    QWidget* w = start;
    do {
        orden.insert(w, i++);
        w = w->nextInFocusChain();
    } while (w && w != start);

    auto hijos = [&orden](const QWidget* parent) {
        QList<QWidget*> list = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        list.removeIf([](const QWidget* c) {
            return c->isWindow() || c->objectName().startsWith(QLatin1String("qt_"));
        });
        // The sort is stable by focus-chain position. Widgets outside the chain get 0 from value()
        // and come first, in child order.
        std::ranges::stable_sort(list, {}, [&orden](const QWidget* c) { return orden.value(c); });
        return list;
    };
    // Controls with inner widgets of their own are leaves.
    auto hoja = [](const QWidget* w) {
        return dynamic_cast<const praxa::ControlFoco*>(w) || qobject_cast<const QComboBox*>(w) ||
               qobject_cast<const QAbstractSpinBox*>(w) ||
               qobject_cast<const praxa::StringGrid*>(w);
    };
    std::function<void(const QWidget*)> recorrer = [&](const QWidget* container) {
        // A scroll area contributes only its inner widget, and a tab widget only its pages in page
        // order, each before its own contents.
        if (auto* scroll = qobject_cast<const QScrollArea*>(container)) {
            if (QWidget* inner = scroll->widget()) {
                Vector.push_back(inner);
                recorrer(inner);
            }
            return;
        }
        if (auto* tabs = qobject_cast<const QTabWidget*>(container)) {
            for (int p = 0; p < tabs->count(); ++p) {
                Vector.push_back(tabs->widget(p));
                recorrer(tabs->widget(p));
            }
            return;
        }
        for (QWidget* child : hijos(container)) {
            Vector.push_back(child);
            // Leaves are listed, but their inner widgets are not.
            if (!hoja(child)) {
                recorrer(child);
            }
        }
    };
    recorrer(Contenedor);
}

void TFSolicitud::IrAControl(QWidget* Control) {
    if (!Control) {
        return;
    }
    // From the window down: show it, then put every page on the way in front.
    std::vector<QWidget*> chain;
    // The chain runs from the control up to the first top-level window or MDI subwindow. It is
    // then walked from the top down.
    for (QWidget* w = Control; w; w = w->parentWidget()) {
        chain.push_back(w);
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w)) {
            break;
        }
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        QWidget* w = *it;
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w)) {
            if (w->isMinimized()) {
                // A minimised window is restored, otherwise just shown.
                w->showNormal();
            } else {
                w->show();
            }
        } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int p = 0; p < tabs->count(); ++p) {
                // The page holding the control, or being it, becomes the current one.
                if (tabs->widget(p) == Control || tabs->widget(p)->isAncestorOf(Control)) {
                    tabs->setCurrentIndex(p);
                }
            }
        } else if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureWidgetVisible(Control);
        }
    }
    // Focus is set only when the control is enabled and accepts focus.
    if (Control->isEnabled() && Control->focusPolicy() != Qt::NoFocus) {
        Control->setFocus(Qt::OtherFocusReason);
    }
}

void TFSolicitud::IrAControlPorNombre(const QString& nombre) {
    // The first descendant with that name, if any. Nothing happens when none exists.
    if (auto* control = findChild<QWidget*>(nombre)) {
        IrAControl(control);
    }
}

void TFSolicitud::LimpiarCampo(QWidget* Control) {
    auto* edit = qobject_cast<TPBEditEx*>(Control);
    if (!edit) {
        return;
    }
    edit->clear();
    // Edits and memos made mandatory by this edit are cleared too. Their own dependants are left
    // alone.
    for (TPBEditEx* dependant : findChildren<TPBEditEx*>()) {
        if (dependant->ObligadoSi() == edit) {
            dependant->clear();
        }
    }
    for (TMemoEx* dependant : findChildren<TMemoEx*>()) {
        if (dependant->ObligadoSi() == edit) {
            dependant->clear();
        }
    }
}

std::shared_ptr<TXMLKVELLS> TFSolicitud::GenerarPaquete(bool, const QString&) {
    // No package here. Both arguments are unused.
    return nullptr;
}

std::shared_ptr<TXMLKVELLS> TFSolicitud::GenerarPaqueteSinBarras(bool, const QString&) {
    return nullptr;
}

// Prints nothing here.
void TFSolicitud::Imprimir(bool, std::shared_ptr<TXMLKVELLS>) {}

QWidget* TFSolicitud::ControlPaginas() const {
    // The named page control is preferred, then any tab widget. The result is null when there is
    // none.
    if (auto* named = findChild<QTabWidget*>(QStringLiteral("AdvPageControl1"))) {
        return named;
    }
    return findChild<QTabWidget*>();
}

void TFSolicitud::FormActivate() {
    auto* code = findChild<TPBEditEx*>(QStringLiteral("codMELVA_S_1"));
    // Editing is enabled only when the code field exists and holds text.
    praxa::principal().HabilitarEditar(code && !code->text().isEmpty());
}

void TFSolicitud::FormShow() {
    // On first show every scroll area goes back to its top left and every tab widget to its first
    // page.
    for (QScrollArea* scroll : findChildren<QScrollArea*>()) {
        scroll->verticalScrollBar()->setValue(0);
        scroll->horizontalScrollBar()->setValue(0);
    }
    for (QTabWidget* tabs : findChildren<QTabWidget*>()) {
        if (tabs->count() > 0) {
            tabs->setCurrentIndex(0);
        }
    }
}

void TFSolicitud::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // FormShow runs once, on the first show only, through praxa::guarded with this window.
    if (!mostrado_) {
        mostrado_ = true;
        praxa::guarded([this] { FormShow(); }, this);
    }
}

TFSolicitud::Cierre TFSolicitud::FormClose() {
    praxa::IPrincipal& p = praxa::principal();
    const QString pregunta =
        p.Idioma() == 1 ? QStringLiteral("Desitja guardar les dades de ") + Nombre + "?"
                        : QStringLiteral("\u00bfDesea guardar los datos de ") + Nombre + "?";
    // Taking the focus off the field being edited runs its exit rules.
    QWidget* pages = ControlPaginas();
    QWidget* target = pages ? pages : this;
    // A control that cannot take focus and has no proxy is given StrongFocus, so the move below
    // can land on it.
    if (target->focusPolicy() == Qt::NoFocus && !target->focusProxy()) {
        target->setFocusPolicy(Qt::StrongFocus);
    }
    dispatcher_->enfocar(target);

    // SinCambios writes the controls into the document, after the exit rules above have run.
    if (SinCambios()) {
        return Cierre::Cerrar;
    }
    const praxa::MsgButton answer =
        praxa::ui().messageBox(windowTitle(), pregunta, praxa::MsgIcon::Information,
                               praxa::MsgButtons::YesNo, praxa::MsgButton::Yes, this);
    if (answer == praxa::MsgButton::Yes) {
        // A failing save throws out of FormClose. The guarded callers then keep the window.
        Guardar();
        return Cierre::Cerrar;
    }
    // Closed with Esc or its close button: no answer, so nothing is thrown away.
    if (answer != praxa::MsgButton::No) {
        return Cierre::Mantener;
    }
    QWidget* focused = focusWidget();
    const bool onPages =
        focused == target || (target->focusProxy() && focused == target->focusProxy());
    // The exit rules let the focus go (or nothing holds it), so closing without saving is allowed.
    if (onPages || !focused) {
        return Cierre::Cerrar;
    }
    // The focus is stuck in a field whose exit rule refused to let it go.
    if (auto* edit = qobject_cast<TPBEditEx*>(focused)) {
        // An empty stuck edit does not block the close. One holding text keeps the window.
        return edit->text().isEmpty() ? Cierre::Cerrar : Cierre::Mantener;
    }
    return Cierre::Minimizar;
}

bool TFSolicitud::PrepararCierre() {
    // Its question comes with the window in front; and a window that becomes active
    // gives the focus back to its own last control, which would undo the move to
    // the page control that runs the exit rules.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea()) {
        sub->mdiArea()->setActiveSubWindow(sub);
    }
    Cierre result = Cierre::Mantener;
    // Any failure inside FormClose keeps the window.
    if (!praxa::guarded([&] { result = FormClose(); }, this)) {
        result = Cierre::Mantener;
    }
    if (result == Cierre::Minimizar) {
        // As its own close would: the stuck field's window is minimised.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            sub->showMinimized();
        } else {
            showMinimized();
        }
        // A minimise is carried out here and not stored, so a later close asks again.
        return false;
    }
    // closeEvent takes this decision once instead of asking again. OlvidarCierre discards it.
    cierreDecidido_ = result;
    return result == Cierre::Cerrar;
}

void TFSolicitud::OlvidarCierre() {
    cierreDecidido_.reset();
}

void TFSolicitud::closeEvent(QCloseEvent* event) {
    if (Ocupada()) {
        // One of its rules or operations waits in a nested event loop, and goes on
        // with this window when the wait ends: cancel it, and close afterwards.
        event->ignore();
        // alTerminar closes the window once the last operation ends.
        cierrePendiente_ = true;
        CancelarOperaciones();
        return;
    }
    praxa::IPrincipal& p = praxa::principal();
    Cierre result = Cierre::Mantener;
    if (cierreDecidido_) {
        // A decision made by PrepararCierre is used once and then dropped.
        result = *cierreDecidido_;
        cierreDecidido_.reset();
    } else if (!praxa::guarded([&] { result = FormClose(); }, this)) {
        // A save that failed keeps the window and its data, and the program open.
        result = Cierre::Mantener;
    }
    switch (result) {
    case Cierre::Cerrar:
        // Closing clears the exit cancel. cerrada_ stops a close already scheduled by alTerminar
        // from running on this window.
        p.setCancelarSalida(false);
        dispatcher_->olvidar();
        cerrada_ = true;
        event->accept();
        // The list goes with the application; one that stays keeps its errors in view.
        p.OcultarErrores();
        break;
    case Cierre::Mantener:
        // Keeping the window cancels the program's exit.
        p.setCancelarSalida(true);
        event->ignore();
        break;
    case Cierre::Minimizar:
        // Minimising leaves the exit cancel flag as it was.
        event->ignore();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            sub->showMinimized();
        } else {
            showMinimized();
        }
        break;
    }
}
