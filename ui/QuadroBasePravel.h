// Form QuadroBasePravel: the program's one window, as data, and its two event handlers.
#pragma once

#include "platform/form.h"

extern const platform::FormDescription QuadroBasePravel;

void Form_Activate();
void TastoChiudi_Click();
