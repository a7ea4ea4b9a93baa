# The follow camera's views of the biplane (its "FCamFileName"): the car's views held
# further back for its speed and span. Distances in feet, angles and fields of view in
# degrees, filters in seconds.

[4x3/1p/1]
Name = "Chase Near"
AngleY = 180
AngleX = 12
FollowingDistance = 44.8
MinFollowingDistance = 25.2
MaxFollowingDistance = 112.0
FOV = 75
MinFOV = 50
MaxFOV = 100
LookFilters = 0.12, 0.25, 0.12
PosFilters = 0.1, 0.3, 0.1
OffsetFromBodyPoint = 0, 4.5, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 16.8
IsLookBackCam = 0
Swing = 0.6
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/1p/2]
Name = "Chase Far"
AngleY = 180
AngleX = 14
FollowingDistance = 72.8
MinFollowingDistance = 33.6
MaxFollowingDistance = 154.0
FOV = 72
MinFOV = 50
MaxFOV = 100
LookFilters = 0.14, 0.28, 0.14
PosFilters = 0.12, 0.32, 0.12
OffsetFromBodyPoint = 0, 4.5, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 22.4
IsLookBackCam = 0
Swing = 0.6
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/1p/3]
Name = "Chase High"
AngleY = 180
AngleX = 28
FollowingDistance = 84.0
MinFollowingDistance = 39.2
MaxFollowingDistance = 168.0
FOV = 70
MinFOV = 50
MaxFOV = 100
LookFilters = 0.16, 0.3, 0.16
PosFilters = 0.14, 0.34, 0.14
OffsetFromBodyPoint = 0, 4.0, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 14.0
IsLookBackCam = 0
Swing = 0.4
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/1p/4]
Name = "Look Back"
AngleY = 0
AngleX = 10
FollowingDistance = 44.8
MinFollowingDistance = 25.2
MaxFollowingDistance = 112.0
FOV = 75
MinFOV = 50
MaxFOV = 100
LookFilters = 0.08, 0.2, 0.08
PosFilters = 0.06, 0.2, 0.06
OffsetFromBodyPoint = 0, 4.5, 0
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
FollowingDistance = 84.0
MinFollowingDistance = 39.2
MaxFollowingDistance = 168.0
FOV = 78
MinFOV = 50
MaxFOV = 100
LookFilters = 0.2, 0.3, 0.2
PosFilters = 0.2, 0.35, 0.2
OffsetFromBodyPoint = 0, 4.0, 0
CycleThruThisPreset = 0
FilterThisPreset = 1
LookAheadDistance = 5.6
IsLookBackCam = 0
Swing = 0.2
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2ph/1]
Name = "Chase Near"
AngleY = 180
AngleX = 12
FollowingDistance = 38.1
MinFollowingDistance = 21.3
MaxFollowingDistance = 95.2
FOV = 75
MinFOV = 50
MaxFOV = 100
LookFilters = 0.12, 0.25, 0.12
PosFilters = 0.1, 0.3, 0.1
OffsetFromBodyPoint = 0, 4.5, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 16.8
IsLookBackCam = 0
Swing = 0.6
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2ph/2]
Name = "Chase Far"
AngleY = 180
AngleX = 14
FollowingDistance = 61.9
MinFollowingDistance = 28.6
MaxFollowingDistance = 131.0
FOV = 72
MinFOV = 50
MaxFOV = 100
LookFilters = 0.14, 0.28, 0.14
PosFilters = 0.12, 0.32, 0.12
OffsetFromBodyPoint = 0, 4.5, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 22.4
IsLookBackCam = 0
Swing = 0.6
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2ph/3]
Name = "Chase High"
AngleY = 180
AngleX = 28
FollowingDistance = 71.4
MinFollowingDistance = 33.3
MaxFollowingDistance = 142.8
FOV = 70
MinFOV = 50
MaxFOV = 100
LookFilters = 0.16, 0.3, 0.16
PosFilters = 0.14, 0.34, 0.14
OffsetFromBodyPoint = 0, 4.0, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 14.0
IsLookBackCam = 0
Swing = 0.4
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2ph/4]
Name = "Look Back"
AngleY = 0
AngleX = 10
FollowingDistance = 38.1
MinFollowingDistance = 21.3
MaxFollowingDistance = 95.2
FOV = 75
MinFOV = 50
MaxFOV = 100
LookFilters = 0.08, 0.2, 0.08
PosFilters = 0.06, 0.2, 0.06
OffsetFromBodyPoint = 0, 4.5, 0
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
FollowingDistance = 71.4
MinFollowingDistance = 33.3
MaxFollowingDistance = 142.8
FOV = 78
MinFOV = 50
MaxFOV = 100
LookFilters = 0.2, 0.3, 0.2
PosFilters = 0.2, 0.35, 0.2
OffsetFromBodyPoint = 0, 4.0, 0
CycleThruThisPreset = 0
FilterThisPreset = 1
LookAheadDistance = 5.6
IsLookBackCam = 0
Swing = 0.2
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2pv/1]
Name = "Chase Near"
AngleY = 180
AngleX = 12
FollowingDistance = 40.3
MinFollowingDistance = 22.7
MaxFollowingDistance = 100.8
FOV = 75
MinFOV = 50
MaxFOV = 100
LookFilters = 0.12, 0.25, 0.12
PosFilters = 0.1, 0.3, 0.1
OffsetFromBodyPoint = 0, 4.5, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 16.8
IsLookBackCam = 0
Swing = 0.6
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2pv/2]
Name = "Chase Far"
AngleY = 180
AngleX = 14
FollowingDistance = 65.5
MinFollowingDistance = 30.2
MaxFollowingDistance = 138.6
FOV = 72
MinFOV = 50
MaxFOV = 100
LookFilters = 0.14, 0.28, 0.14
PosFilters = 0.12, 0.32, 0.12
OffsetFromBodyPoint = 0, 4.5, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 22.4
IsLookBackCam = 0
Swing = 0.6
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2pv/3]
Name = "Chase High"
AngleY = 180
AngleX = 28
FollowingDistance = 75.6
MinFollowingDistance = 35.3
MaxFollowingDistance = 151.2
FOV = 70
MinFOV = 50
MaxFOV = 100
LookFilters = 0.16, 0.3, 0.16
PosFilters = 0.14, 0.34, 0.14
OffsetFromBodyPoint = 0, 4.0, 0
CycleThruThisPreset = 1
FilterThisPreset = 1
LookAheadDistance = 14.0
IsLookBackCam = 0
Swing = 0.4
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5

[4x3/2pv/4]
Name = "Look Back"
AngleY = 0
AngleX = 10
FollowingDistance = 40.3
MinFollowingDistance = 22.7
MaxFollowingDistance = 100.8
FOV = 75
MinFOV = 50
MaxFOV = 100
LookFilters = 0.08, 0.2, 0.08
PosFilters = 0.06, 0.2, 0.06
OffsetFromBodyPoint = 0, 4.5, 0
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
FollowingDistance = 75.6
MinFollowingDistance = 35.3
MaxFollowingDistance = 151.2
FOV = 78
MinFOV = 50
MaxFOV = 100
LookFilters = 0.2, 0.3, 0.2
PosFilters = 0.2, 0.35, 0.2
OffsetFromBodyPoint = 0, 4.0, 0
CycleThruThisPreset = 0
FilterThisPreset = 1
LookAheadDistance = 5.6
IsLookBackCam = 0
Swing = 0.2
LookSwing = 0.5
LowSpeedAngleXVelCutoff = 15
LowSpeedAngleXScaleFactor = 0.5
