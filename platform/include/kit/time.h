/// @file
/// The clock and the main random generator (kit/random.h has generators of their own).
#pragma once

namespace kit {

int millisecs();        ///< milliseconds on the kit's clock
void delay_ms(int ms);  ///< sleeps, pumping events

double rnd_float(double a, double b);  ///< from the lower bound up to (not including) the upper
int rnd_int(int a, int b);             ///< both bounds included, in either order
void seed_rnd(int seed);               ///< 0 becomes 4660; the same seed gives the same numbers
int varying_seed();                    ///< a seed that differs from one run of a program to the next

}  // namespace kit
