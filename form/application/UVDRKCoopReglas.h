// Field rules of the application form: exit checks, key filters, help on entry,
// pickers, check-box groups and the page rules of the validation. The rules are
// methods of TFVDRKCoop hung on the controls by conectarReglasCampos() and
// conectarReglasEmpresa(); what they need outside the form (the picker dialogs,
// the postal-code lookup, the company lookup by NIF) comes through the services
// below, which the dialogs' and the sender's modules install.
#pragma once

#include "form/application/UVDRKCoop.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;
namespace praxa {
class StringGrid;
}

// The towns of a postal code: how many the list holds, and the town and comarca
// the rules write (the one found, the one the user chose among several, or empty).
// `cancelado`: the user closed the towns window without a choice, and the rules
// leave the town and comarca fields as they are.
struct MunicipioEncontrado {
    int encontrados = 0;
    QString municipio;
    QString comarca;
    bool cancelado = false;
};

enum class ListaCodigos { CNAE, IAE };

struct ServiciosReglas {
    // Selection dialog over an enciphered selection list (a file of the program
    // folder, "Llistats/TipoEmpresa.bd"), opened on the row whose first column is
    // `actual`; the chosen value, or nothing when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& lista,
                                         const QString& actual)>
        seleccion;
    // Code-list dialog: searches `actual` by code when not empty, shows the note
    // ("NOTA: " then `nota`) and, for the IAE list, its extra panel; the code chosen.
    std::function<std::optional<QString>(QWidget* parent, ListaCodigos lista, const QString& actual,
                                         const QString& nota)>
        codigo;
    // Months dialog: the month chosen with OK.
    std::function<std::optional<QString>(QWidget* parent)> mes;
    // Postal-code lookup; with several towns the towns window asks the user.
    std::function<MunicipioEncontrado(QWidget* parent, const QString& codigoPostal)> municipio;
    // Company lookup by NIF over a hidden connection: true when the reply holds a
    // company list. While the request runs, `cancelar` holds what ends it.
    std::function<bool(const QString& nif, std::function<void()>& cancelar)> cargarDatosEmpresa;
    // Fills the form from the last company reply.
    std::function<void(TFVDRKCoop& form)> rellenarDatosEmpresa;
};

// The installed services (members left empty make their rule do nothing). They
// start as serviciosPorDefecto(): the pickers over the list dialogs; the company
// lookup is installed by whoever owns the connection to the agency.
ServiciosReglas& serviciosReglas();
ServiciosReglas serviciosPorDefecto();

// Help page size by help number: {height, width}; {0, 0} for numbers without one.
std::pair<int, int> TamanyoAyuda(int contexto);
// Help number of a control of the form (0 = none).
int ContextoAyuda(const QString& control);

// Key filters, for typed and pasted characters alike (TPBEditEx::Filtro): the
// character the field takes, 0 for none. Digits always, a decimal digit of any
// script read as its value ('0' to '9'); the comma only when the text it makes
// (the character in place of the selection) holds no other one.
char32_t TeclaImporte(char32_t c, const QString& textoConTecla);
char32_t TeclaDigito(char32_t c);

class TPBEditEx;
class TCheckBoxEx;

// What the two rule files share.
namespace reglas {

// Where the focus goes when a value is refused: into view before the box, into
// view after the box and the emptying, or straight into the field after them.
enum class Foco { Antes, Despues, Directo };

// A validator's result as the box shows it: a message number through the Catalan
// message lookup, a ready text unchanged.
QString textoMensaje(const std::string& mensaje);
// A validator of the foundation (message number or ready text out) as a rule's
// judgement.
using Validador = std::function<bool(std::string& texto, std::string& mensaje)>;
std::optional<QString> juzgar(const Validador& validador, std::string& texto);
// A refused value: box with one OK button, field emptied, focus back into the
// field. A value the user left without editing it (a stored file's, the company
// reply's) is not the user's typing: the box says why, and the value stays where
// it is, with the focus going where the user sent it, for the user to mend; until
// then the validation names it.
void rechazar(TFVDRKCoop& form, TPBEditEx* campo, const QString& mensaje, Foco foco);
// The exit check pattern: an empty field is left alone; a refused text is met by
// rechazar; an accepted one is written back normalised, unless the user left it
// without editing (a stored value is never rewritten by tabbing through it).
// True when accepted.
bool comprobar(TFVDRKCoop& form, TPBEditEx* campo, const JuicioCampo& juicio, Foco foco);
// Shows a help page; failures of the help window are ignored.
void mostrarAyuda(const QString& archivo, int alto, int ancho);
// The rule of a postal code: its province's prefix, then five digits.
std::optional<QString> juzgarCodigoPostal(std::string& texto);
// Exit rule of a postal code (its rule, then the town lookup into the two fields).
void salirCodigoPostal(TFVDRKCoop& form, TPBEditEx* cp, const QString& municipio,
                       const QString& comarca);
// A ticked box unticks the other boxes of its group.
void marcarGrupo(TCheckBoxEx* box);

} // namespace reglas
