/*
 * Derives output names from deck paths and slide numbers.
 */
#include "ConversionSource.h"

#include "app/TextPaths.h"

QString PresentationPathForDeck(const QString& deckPath)
{
    return WithoutExtension(deckPath) + QStringLiteral(".plf");
}

QString SlideImageName(int number)
{
    // Three digits are a minimum: 1000 gives "PPTConvD-1000.jpg".
    return QStringLiteral("PPTConvD-%1.jpg").arg(number, 3, 10, QLatin1Char('0'));
}
