#include "ui/UiResources.h"

// Q_INIT_RESOURCE declares the initialiser in the enclosing namespace: it must stay in the global one.
static void RegisterResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(tarn);
        return true;
    }();
    (void)registered;
}

QIcon ServiceIcon()
{
    RegisterResources();
    return QIcon(QStringLiteral(":/tarn/tarn-prefetch.png"));
}
