// The pro-settings website, a setting of the build; its host is also what the texts call it.
export const PRO_SETTINGS_HOST: string = __PRO_SETTINGS_HOST__;
export const PRO_SITE_NAME = PRO_SETTINGS_HOST;
