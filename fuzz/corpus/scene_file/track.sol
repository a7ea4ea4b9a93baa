[StaticModels]
NumberOfStaticModels = 2

[Model1]
SLT = box
Position = 100, 0, 100

[Model2]
SLT = box
Position = 300, 5, 400

[CollisionObjects]
NumberOfCollisionObjects = 2

[Object1]
COL = box
Position = 100, 0, 100

[Object2]
COL = box
Position = 300, 5, 400

