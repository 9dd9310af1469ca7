/*
 * Queues the quit, so postQuit returns before the main loop acts on it.
 */
#include "TavroApp/Tray/Quit.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace tavro {

void postQuit()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

} // namespace tavro
