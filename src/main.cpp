#include "core/preference_store.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QGuiApplication::setApplicationName(QStringLiteral("Tavrin"));
    auto store = PreferenceStore::openNow();
    return 0;
}
