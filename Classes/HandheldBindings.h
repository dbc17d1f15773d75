// Native side of the managed Handheld class: the display-buffer depth setting,
// the loading activity indicator and the program binary cache.
#pragma once

bool Handheld_Get_Custom_PropUse32BitDisplayBuffer();
void Handheld_Set_Custom_PropUse32BitDisplayBuffer(bool value);
// The player setting read by StartActivityIndicator; -1 (none) without player settings.
void Handheld_CUSTOM_SetActivityIndicatorStyleImpl(int style);
int Handheld_CUSTOM_GetActivityIndicatorStyle();
void Handheld_CUSTOM_StartActivityIndicator();
void Handheld_CUSTOM_StopActivityIndicator();
void Handheld_CUSTOM_ClearShaderCache();
