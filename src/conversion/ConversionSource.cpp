#include "ConversionSource.h"

QString PresentationPathForDeck(const QString& deckPath)
{
    const qsizetype slash = deckPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = deckPath.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return deckPath + QStringLiteral(".plf");
    return deckPath.left(dot + 1) + QStringLiteral("plf");
}

QString SlideImageName(int number)
{
    return QStringLiteral("PPTConvD-%1.jpg").arg(number, 3, 10, QLatin1Char('0'));
}
