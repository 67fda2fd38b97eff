#pragma once
// IconButton is declared beside the text button it extends.
#include "framework/ui/AbstractTextButton.h"
