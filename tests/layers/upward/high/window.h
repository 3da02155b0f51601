#pragma once
// A window of the upper folder.
