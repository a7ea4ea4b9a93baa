# The follow camera's views of the helicopter (its "FCamFileName"): the car's views held
# further back and higher, clear of the rotor. Distances in feet, angles and fields of view
# in degrees, filters in seconds.

[4x3/1p/1]
Name = "Chase Near"
AngleY = 180
AngleX = 12
FollowingDistance = 35.2
MinFollowingDistance = 19.8
MaxFollowingDistance = 88.0
FOV = 75
MinFOV = 50
MaxFOV = 100
LookFilters = 0.12, 0.25, 0.12
PosFilters = 0.1, 0.3, 0.1
OffsetFromBodyPoint = 0, 5.5, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 13.2
IsLookBackCam = 0
Swing = 0.6
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/1p/2]
Name = "Chase Far"
AngleY = 180
AngleX = 14
FollowingDistance = 57.2
MinFollowingDistance = 26.4
MaxFollowingDistance = 121.0
FOV = 72
MinFOV = 50
MaxFOV = 100
LookFilters = 0.14, 0.28, 0.14
PosFilters = 0.12, 0.32, 0.12
OffsetFromBodyPoint = 0, 5.5, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 17.6
IsLookBackCam = 0
Swing = 0.6
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/1p/3]
Name = "Chase High"
AngleY = 180
AngleX = 28
FollowingDistance = 66.0
MinFollowingDistance = 30.8
MaxFollowingDistance = 132.0
FOV = 70
MinFOV = 50
MaxFOV = 100
LookFilters = 0.16, 0.3, 0.16
PosFilters = 0.14, 0.34, 0.14
OffsetFromBodyPoint = 0, 5.0, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 11.0
IsLookBackCam = 0
Swing = 0.4
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/1p/4]
Name = "Look Back"
AngleY = 0
AngleX = 10
FollowingDistance = 35.2
MinFollowingDistance = 19.8
MaxFollowingDistance = 88.0
FOV = 75
MinFOV = 50
MaxFOV = 100
LookFilters = 0.08, 0.2, 0.08
PosFilters = 0.06, 0.2, 0.06
OffsetFromBodyPoint = 0, 5.5, 0
CycleThruThisPreset = 0
FilterThisPreset = 1
LookAheadDistance = 0.0
IsLookBackCam = 1
Swing = 0
LookSwing = 0
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/1p/5]
Name = "1p Stunt"
AngleY = 150
AngleX = 20
FollowingDistance = 66.0
MinFollowingDistance = 30.8
MaxFollowingDistance = 132.0
FOV = 78
MinFOV = 50
MaxFOV = 100
LookFilters = 0.2, 0.3, 0.2
PosFilters = 0.2, 0.35, 0.2
OffsetFromBodyPoint = 0, 5.0, 0
CycleThruThisPreset = 0
FilterThisPreset = 1
LookAheadDistance = 4.4
IsLookBackCam = 0
Swing = 0.2
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2ph/1]
Name = "Chase Near"
AngleY = 180
AngleX = 12
FollowingDistance = 29.9
MinFollowingDistance = 16.7
MaxFollowingDistance = 74.8
FOV = 75
MinFOV = 50
MaxFOV = 100
LookFilters = 0.12, 0.25, 0.12
PosFilters = 0.1, 0.3, 0.1
OffsetFromBodyPoint = 0, 5.5, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 13.2
IsLookBackCam = 0
Swing = 0.6
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2ph/2]
Name = "Chase Far"
AngleY = 180
AngleX = 14
FollowingDistance = 48.6
MinFollowingDistance = 22.4
MaxFollowingDistance = 103.0
FOV = 72
MinFOV = 50
MaxFOV = 100
LookFilters = 0.14, 0.28, 0.14
PosFilters = 0.12, 0.32, 0.12
OffsetFromBodyPoint = 0, 5.5, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 17.6
IsLookBackCam = 0
Swing = 0.6
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2ph/3]
Name = "Chase High"
AngleY = 180
AngleX = 28
FollowingDistance = 56.1
MinFollowingDistance = 26.2
MaxFollowingDistance = 112.2
FOV = 70
MinFOV = 50
MaxFOV = 100
LookFilters = 0.16, 0.3, 0.16
PosFilters = 0.14, 0.34, 0.14
OffsetFromBodyPoint = 0, 5.0, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 11.0
IsLookBackCam = 0
Swing = 0.4
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2ph/4]
Name = "Look Back"
AngleY = 0
AngleX = 10
FollowingDistance = 29.9
MinFollowingDistance = 16.7
MaxFollowingDistance = 74.8
FOV = 75
MinFOV = 50
MaxFOV = 100
LookFilters = 0.08, 0.2, 0.08
PosFilters = 0.06, 0.2, 0.06
OffsetFromBodyPoint = 0, 5.5, 0
CycleThruThisPreset = 0
FilterThisPreset = 1
LookAheadDistance = 0.0
IsLookBackCam = 1
Swing = 0
LookSwing = 0
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2ph/5]
Name = "1p Stunt"
AngleY = 150
AngleX = 20
FollowingDistance = 56.1
MinFollowingDistance = 26.2
MaxFollowingDistance = 112.2
FOV = 78
MinFOV = 50
MaxFOV = 100
LookFilters = 0.2, 0.3, 0.2
PosFilters = 0.2, 0.35, 0.2
OffsetFromBodyPoint = 0, 5.0, 0
CycleThruThisPreset = 0
FilterThisPreset = 1
LookAheadDistance = 4.4
IsLookBackCam = 0
Swing = 0.2
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2pv/1]
Name = "Chase Near"
AngleY = 180
AngleX = 12
FollowingDistance = 31.7
MinFollowingDistance = 17.8
MaxFollowingDistance = 79.2
FOV = 75
MinFOV = 50
MaxFOV = 100
LookFilters = 0.12, 0.25, 0.12
PosFilters = 0.1, 0.3, 0.1
OffsetFromBodyPoint = 0, 5.5, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 13.2
IsLookBackCam = 0
Swing = 0.6
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2pv/2]
Name = "Chase Far"
AngleY = 180
AngleX = 14
FollowingDistance = 51.5
MinFollowingDistance = 23.8
MaxFollowingDistance = 108.9
FOV = 72
MinFOV = 50
MaxFOV = 100
LookFilters = 0.14, 0.28, 0.14
PosFilters = 0.12, 0.32, 0.12
OffsetFromBodyPoint = 0, 5.5, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 17.6
IsLookBackCam = 0
Swing = 0.6
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2pv/3]
Name = "Chase High"
AngleY = 180
AngleX = 28
FollowingDistance = 59.4
MinFollowingDistance = 27.7
MaxFollowingDistance = 118.8
FOV = 70
MinFOV = 50
MaxFOV = 100
LookFilters = 0.16, 0.3, 0.16
PosFilters = 0.14, 0.34, 0.14
OffsetFromBodyPoint = 0, 5.0, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 11.0
IsLookBackCam = 0
Swing = 0.4
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2pv/4]
Name = "Look Back"
AngleY = 0
AngleX = 10
FollowingDistance = 31.7
MinFollowingDistance = 17.8
MaxFollowingDistance = 79.2
FOV = 75
MinFOV = 50
MaxFOV = 100
LookFilters = 0.08, 0.2, 0.08
PosFilters = 0.06, 0.2, 0.06
OffsetFromBodyPoint = 0, 5.5, 0
CycleThruThisPreset = 0
FilterThisPreset = 1
LookAheadDistance = 0.0
IsLookBackCam = 1
Swing = 0
LookSwing = 0
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2pv/5]
Name = "1p Stunt"
AngleY = 150
AngleX = 20
FollowingDistance = 59.4
MinFollowingDistance = 27.7
MaxFollowingDistance = 118.8
FOV = 78
MinFOV = 50
MaxFOV = 100
LookFilters = 0.2, 0.3, 0.2
PosFilters = 0.2, 0.35, 0.2
OffsetFromBodyPoint = 0, 5.0, 0
CycleThruThisPreset = 0
FilterThisPreset = 1
LookAheadDistance = 4.4
IsLookBackCam = 0
Swing = 0.2
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5
