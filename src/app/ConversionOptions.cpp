/*
 * Translates between the settings' stored bytes and the dialog's two flags; any format byte other
 * than HighQualityFormat reads as standard quality.
 */
#include "app/ConversionOptions.h"

#include "app/AppSettings.h"
#include "app/SettingsFile.h"

ConversionOptions ConversionOptionsOf(const AppSettings& settings)
{
    return {settings.CONV_DEFAULT_FORMAT == HighQualityFormat, settings.SKIP_HIDDEN_SLIDES == 1};
}

void ApplyConversionOptions(AppSettings& settings, const ConversionOptions& options)
{
    SetConversionFormat(settings, options.highQuality ? HighQualityFormat : StandardFormat);
    settings.SKIP_HIDDEN_SLIDES = options.leaveOutHidden ? 1 : 0;
}
