/*
 * Finds the handle that the form layer places directly under an application window.
 */
#include "shell/window/SolicitudHandle.h"

#include <QWidget>

namespace praxa {

SolicitudHandle* SolicitudHandle::of(QWidget* window) {
    return window ? window->findChild<SolicitudHandle*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace praxa
