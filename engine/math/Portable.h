// Elementary functions that give the same bits on every machine: trigonometry, exp, log and pow
// for floats, built from + - * / and sqrt on doubles (each rounded the one way IEEE 754 allows)
// and integer arithmetic, with no call to the C library. Whatever enters the game's state goes
// through these, so a recording replays to the same state whichever C library or compiler built
// the program. They need the build's -ffp-contract=off: a fused multiply-add would change bits.
// sqrt, fabs, floor, ceil, trunc, round and fmod stay on std: their results are exact anywhere.
// Accuracy: within 1 unit in the last place of the true value (nearly always the float nearest
// it), for every finite float argument; NaN, infinities and signed zeros as the C functions give.
#pragma once

namespace engine::portable {

float Sin(float radians);
float Cos(float radians);
struct SineCosine {
    float sin, cos;
};
// Both at once, from one argument reduction; the same bits as Sin and Cos.
SineCosine SinCos(float radians);
float Tan(float radians);

// Radians: Asin in -pi/2..pi/2, Acos in 0..pi (NaN outside -1..1), Atan in -pi/2..pi/2, and
// Atan2 the angle of (x, y) in -pi..pi.
float Asin(float x);
float Acos(float x);
float Atan(float x);
float Atan2(float y, float x);

// e to the x (overflow gives infinity), the natural logarithm (-infinity at 0, NaN below), and
// x to the y with the C function's cases: a negative x takes whole powers only, pow(x, 0) is 1.
float Exp(float x);
float Log(float x);
float Pow(float x, float y);

}  // namespace engine::portable
