#pragma once

#include <QString>
#include <QVariantList>

// Fills the "%s" and "%d" places of a message text in order, as the texts of the table are
// written; "%%" is a percent sign. Missing arguments leave their place empty.
QString FormatMessageText(const QString& format, const QVariantList& arguments);
