// Everything a program of the console runtime uses.
#pragma once

#include <conrt/cp852.hpp>
#include <conrt/errors.hpp>
#include <conrt/files.hpp>
#include <conrt/ieee_results.hpp>
#include <conrt/keep_failures.hpp>
#include <conrt/keys.hpp>
#include <conrt/program.hpp>
#include <conrt/random.hpp>
#include <conrt/screen.hpp>
#include <conrt/text_io.hpp>
#include <conrt/types.hpp>
