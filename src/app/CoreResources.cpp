#include "CoreResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must not be used inside a namespace.
static void RegisterCoreResources() { Q_INIT_RESOURCE(core); }

void EnsureCoreResources()
{
    static const bool registered = (RegisterCoreResources(), true);
    Q_UNUSED(registered);
}
