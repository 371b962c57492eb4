/*
 * Builds the export folder picker. A file-system model filtered to folders feeds a single-column
 * tree, and every change of the current item copies that folder's path into the Ruta box, where
 * the user may also type. Accepting, by the button or by Enter in the box, succeeds only when Ruta
 * names an existing folder; it then sets DirAceptado and closes with result 1.
 */
#include "shell/manager/USelDir.h"

#include "foundation/app/UiServices.h"
#include "shell/dialogs/DialogParts.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

TSelDir::TSelDir(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelDir"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(420, 420);
    auto* lay = new QVBoxLayout(this);
    auto* model = new QFileSystemModel(this);
    // Only folders are listed, without the "." and ".." entries.
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model->setRootPath(QDir::rootPath());
    ArbolDir = new QTreeView(this);
    ArbolDir->setObjectName(QStringLiteral("ArbolDir"));
    ArbolDir->setModel(model);
    // Every column but the first (the name) is hidden, leaving a plain folder tree.
    for (int c = 1; c < model->columnCount(); ++c) {
        ArbolDir->hideColumn(c);
    }
    ArbolDir->header()->hide();
    lay->addWidget(ArbolDir);
    Ruta = new QLineEdit(this);
    Ruta->setObjectName(QStringLiteral("Ruta"));
    lay->addWidget(Ruta);
    connect(ArbolDir->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, model](const QModelIndex& i) { Ruta->setText(model->filePath(i)); });
    // It opens at the user's home folder, highlighted and in the path box, so that
    // accepting at once exports there.
    const QString home = QDir::homePath();
    // Making home the current index fires currentChanged, which writes the home path into Ruta.
    ArbolDir->setCurrentIndex(model->index(home));
    ArbolDir->expand(model->index(home));
    // The folders are read in the background: keep it at the top, its own
    // folders below it, while they fill in.
    connect(model, &QFileSystemModel::directoryLoaded, this, [this, model, home](const QString& d) {
        // Scrolls only when the loaded folder is the root, home itself, or an ancestor of home.
        // With home "/home/u", loading "/home" matches through "/home/", but "/homework" does not,
        // because the slash is appended before the prefix test.
        if (d == QDir::rootPath() || home == d || home.startsWith(d + QLatin1Char('/'))) {
            ArbolDir->scrollTo(model->index(home), QAbstractItemView::PositionAtTop);
        }
    });
    const auto acciones = praxa::botonesDialogo(this, lay, QStringLiteral("Accepta"),
                                                QStringLiteral("Cancel\u00b7la"));
    Accepta = acciones.aceptar;
    cancelar2 = acciones.cancelar;
    connect(Accepta, &QAction::triggered, this, [this] { AcceptaExecute(); });
    // Enter in the path box answers as Accepta.
    connect(Ruta, &QLineEdit::returnPressed, this,
            [this] { praxa::guarded([this] { AcceptaExecute(); }, this); });
    connect(cancelar2, &QAction::triggered, this, [this] {
        DirAceptado = false;
        done(2);
    });
}

void TSelDir::AcceptaExecute() {
    // An empty box, a missing path or a path to a file all fail isDir. Each gets the message and
    // leaves DirAceptado false.
    if (!QFileInfo(Ruta->text()).isDir()) {
        DirAceptado = false;
        praxa::ui().information(
            windowTitle(), QStringLiteral("La ruta especificada no hi \u00e9s v\u00e0lida."), this);
        return;
    }
    DirAceptado = true;
    done(1);
}
