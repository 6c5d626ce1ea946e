/*
 * Holds the one settings object, made at the first call.
 */
#include "AppSettings.h"

AppSettings& TheAppSettings()
{
    static AppSettings settings;
    return settings;
}
