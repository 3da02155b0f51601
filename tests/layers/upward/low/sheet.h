#pragma once
// A step of the lower folder.
