// Mapping a value from one range onto another.
#pragma once

class MathHelper {
public:
    // (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin. An empty input range (inMin ==
    // inMax) divides by zero and gives an infinity or NaN, as float arithmetic does.
    static float MapFloatUnclamped(float value, float inMin, float inMax, float outMin, float outMax) {
        return (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
    }
    // The unclamped result, then limited: below outMin gives outMin, else above outMax gives outMax.
    // With a reversed output range (outMin > outMax) every value comes out as outMin or outMax.
    static float MapFloatClamped(float value, float inMin, float inMax, float outMin, float outMax) {
        const float v = MapFloatUnclamped(value, inMin, inMax, outMin, outMax);
        if (v < outMin)
            return outMin;
        if (v > outMax)
            return outMax;
        return v;
    }
};
