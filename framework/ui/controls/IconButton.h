#pragma once
// IconButton is declared beside the text button it extends.
#include "framework/ui/controls/AbstractTextButton.h"
