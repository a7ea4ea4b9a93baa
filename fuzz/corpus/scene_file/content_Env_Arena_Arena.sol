[StaticModels]
NumberOfStaticModels = 186

[Model1]
SLT = start_gate
Position = 159.766342, 10, 106.993607
LookVector = 0.993410468, 0, -0.114610627
UpVector = 0, 1, 0

[Model2]
SLT = tabletop
Position = 269.61795, 10, 102.534523
LookVector = 0.999975622, 0, 0.00698409369
UpVector = 0, 1, 0

[Model3]
SLT = tabletop
Position = 261.955078, 10, 370.037567
LookVector = -0.999407828, 0, -0.0344086215
UpVector = 0, 1, 0

[Model4]
SLT = berm
Position = 356.235504, 10, 89.4667435
LookVector = 0.994792283, 0, 0.101923183
UpVector = 0, 1, 0

[Model5]
SLT = berm
Position = 365.543304, 10, 90.5077209
LookVector = 0.992366672, 0, 0.12332242
UpVector = 0, 1, 0

[Model6]
SLT = berm
Position = 375.07135, 10, 91.84552
LookVector = 0.9871912, 0, 0.159541667
UpVector = 0, 1, 0

[Model7]
SLT = berm
Position = 384.700165, 10, 93.618309
LookVector = 0.978689849, 0, 0.205344066
UpVector = 0, 1, 0

[Model8]
SLT = berm
Position = 394.291412, 10, 95.8504333
LookVector = 0.967226267, 0, 0.253915995
UpVector = 0, 1, 0

[Model9]
SLT = berm
Position = 403.981323, 10, 98.6846085
LookVector = 0.948815644, 0, 0.31583029
UpVector = 0, 1, 0

[Model10]
SLT = berm
Position = 414.699524, 10, 103.046036
LookVector = 0.890116394, 0, 0.45573321
UpVector = 0, 1, 0

[Model11]
SLT = berm
Position = 425.418427, 10, 109.944649
LookVector = 0.767679155, 0, 0.640834332
UpVector = 0, 1, 0

[Model12]
SLT = berm
Position = 435.209442, 10, 121.762703
LookVector = 0.476434529, 0, 0.879209936
UpVector = 0, 1, 0

[Model13]
SLT = berm
Position = 439.97821, 10, 133.372482
LookVector = 0.281944096, 0, 0.959430873
UpVector = 0, 1, 0

[Model14]
SLT = berm
Position = 442.382996, 10, 143.806885
LookVector = 0.184049055, 0, 0.98291707
UpVector = 0, 1, 0

[Model15]
SLT = berm
Position = 444.002136, 10, 152.846207
LookVector = 0.173442543, 0, 0.984843969
UpVector = 0, 1, 0

[Model16]
SLT = berm
Position = 445.565857, 10, 161.314774
LookVector = 0.195877537, 0, 0.980628371
UpVector = 0, 1, 0

[Model17]
SLT = berm
Position = 447.394287, 10, 170.262039
LookVector = 0.188231558, 0, 0.982124627
UpVector = 0, 1, 0

[Model18]
SLT = berm
Position = 448.987793, 10, 180.014343
LookVector = 0.13700375, 0, 0.990570486
UpVector = 0, 1, 0

[Model19]
SLT = whoop
Position = 434.944122, 10, 211.201279
LookVector = 0.0641639903, 0, 0.997939348
UpVector = 0, 1, 0

[Model20]
SLT = whoop
Position = 435.741058, 10, 227.180878
LookVector = 0.037495248, 0, 0.999296784
UpVector = 0, 1, 0

[Model21]
SLT = whoop
Position = 436.15918, 10, 243.175095
LookVector = 0.0157279875, 0, 0.999876261
UpVector = 0, 1, 0

[Model22]
SLT = whoop
Position = 436.237427, 10, 259.174622
LookVector = -0.00474130921, 0, 0.999988735
UpVector = 0, 1, 0

[Model23]
SLT = whoop
Position = 435.984283, 10, 275.172272
LookVector = -0.0259892475, 0, 0.99966222
UpVector = 0, 1, 0

[Model24]
SLT = whoop
Position = 435.376923, 10, 291.160339
LookVector = -0.0498336591, 0, 0.998757541
UpVector = 0, 1, 0

[Model25]
SLT = whoop
Position = 434.348755, 10, 307.126648
LookVector = -0.0790217593, 0, 0.996872902
UpVector = 0, 1, 0

[Model26]
SLT = berm
Position = 449.884705, 10, 323.015625
LookVector = -0.115005761, 0, 0.993364871
UpVector = 0, 1, 0

[Model27]
SLT = berm
Position = 448.608459, 10, 332.580414
LookVector = -0.152901679, 0, 0.988241434
UpVector = 0, 1, 0

[Model28]
SLT = berm
Position = 446.896729, 10, 342.248291
LookVector = -0.200347438, 0, 0.979724944
UpVector = 0, 1, 0

[Model29]
SLT = berm
Position = 444.656586, 10, 351.878479
LookVector = -0.251242489, 0, 0.967924178
UpVector = 0, 1, 0

[Model30]
SLT = berm
Position = 441.953857, 10, 361.357422
LookVector = -0.299768418, 0, 0.954011977
UpVector = 0, 1, 0

[Model31]
SLT = berm
Position = 438.402374, 10, 371.234436
LookVector = -0.382623106, 0, 0.923904479
UpVector = 0, 1, 0

[Model32]
SLT = berm
Position = 433.896332, 10, 380.86499
LookVector = -0.469743013, 0, 0.882803202
UpVector = 0, 1, 0

[Model33]
SLT = berm
Position = 427.587555, 10, 390.792084
LookVector = -0.606939733, 0, 0.794747829
UpVector = 0, 1, 0

[Model34]
SLT = berm
Position = 419.729858, 10, 399.548401
LookVector = -0.728335202, 0, 0.685221016
UpVector = 0, 1, 0

[Model35]
SLT = berm
Position = 409.574677, 10, 407.197601
LookVector = -0.860250235, 0, 0.509872079
UpVector = 0, 1, 0

[Model36]
SLT = berm
Position = 399.076416, 10, 412.336121
LookVector = -0.930170715, 0, 0.36712724
UpVector = 0, 1, 0

[Model37]
SLT = berm
Position = 387.950806, 10, 415.720337
LookVector = -0.975758314, 0, 0.218851119
UpVector = 0, 1, 0

[Model38]
SLT = berm
Position = 376.114502, 10, 417.439209
LookVector = -0.998977482, 0, 0.0452104844
UpVector = 0, 1, 0

[Model39]
SLT = berm
Position = 363.815918, 10, 416.685699
LookVector = -0.988582134, 0, -0.150682762
UpVector = 0, 1, 0

[Model40]
SLT = berm
Position = 166.532654, 10, 414.605469
LookVector = -0.969337285, 0, 0.245733932
UpVector = 0, 1, 0

[Model41]
SLT = berm
Position = 155.835159, 10, 416.740662
LookVector = -0.990806699, 0, 0.135284781
UpVector = 0, 1, 0

[Model42]
SLT = berm
Position = 144.194733, 10, 417.443878
LookVector = -0.999761701, 0, -0.0218304265
UpVector = 0, 1, 0

[Model43]
SLT = berm
Position = 131.727036, 10, 415.646667
LookVector = -0.972548246, 0, -0.232701421
UpVector = 0, 1, 0

[Model44]
SLT = berm
Position = 121.114746, 10, 412.407349
LookVector = -0.936351955, 0, -0.351062775
UpVector = 0, 1, 0

[Model45]
SLT = berm
Position = 110.013123, 10, 406.949921
LookVector = -0.84826678, 0, -0.529569089
UpVector = 0, 1, 0

[Model46]
SLT = berm
Position = 100.466667, 10, 399.726654
LookVector = -0.742444575, 0, -0.669907451
UpVector = 0, 1, 0

[Model47]
SLT = berm
Position = 92.161087, 10, 390.459656
LookVector = -0.591497302, 0, -0.806306958
UpVector = 0, 1, 0

[Model48]
SLT = berm
Position = 86.1703644, 10, 380.986694
LookVector = -0.481517673, 0, -0.876436353
UpVector = 0, 1, 0

[Model49]
SLT = berm
Position = 81.4888382, 10, 370.969788
LookVector = -0.371872783, 0, -0.928283691
UpVector = 0, 1, 0

[Model50]
SLT = berm
Position = 78.0602875, 10, 361.400116
LookVector = -0.307264954, 0, -0.951624036
UpVector = 0, 1, 0

[Model51]
SLT = berm
Position = 75.299614, 10, 351.712189
LookVector = -0.246509224, 0, -0.96914041
UpVector = 0, 1, 0

[Model52]
SLT = berm
Position = 73.1085129, 10, 342.261749
LookVector = -0.206286192, 0, -0.978491724
UpVector = 0, 1, 0

[Model53]
SLT = berm
Position = 71.3658752, 10, 332.41806
LookVector = -0.148511067, 0, -0.988910735
UpVector = 0, 1, 0

[Model54]
SLT = whoop
Position = 85.6435623, 10, 307.038116
LookVector = -0.0812546685, 0, -0.996693373
UpVector = 0, 1, 0

[Model55]
SLT = whoop
Position = 84.6190567, 10, 291.071564
LookVector = -0.0509341247, 0, -0.99870199
UpVector = 0, 1, 0

[Model56]
SLT = whoop
Position = 84.0131226, 10, 275.083435
LookVector = -0.0275585391, 0, -0.999620199
UpVector = 0, 1, 0

[Model57]
SLT = whoop
Position = 83.7624359, 10, 259.085724
LookVector = -0.00630270038, 0, -0.999980152
UpVector = 0, 1, 0

[Model58]
SLT = whoop
Position = 83.8433228, 10, 243.086227
LookVector = 0.0147164157, 0, -0.999891698
UpVector = 0, 1, 0

[Model59]
SLT = whoop
Position = 84.2624054, 10, 227.092102
LookVector = 0.0364706628, 0, -0.999334753
UpVector = 0, 1, 0

[Model60]
SLT = whoop
Position = 85.0619659, 10, 211.112625
LookVector = 0.0617933832, 0, -0.998088956
UpVector = 0, 1, 0

[Model61]
SLT = berm
Position = 71.8383942, 10, 174.597229
LookVector = 0.159758598, 0, -0.987156153
UpVector = 0, 1, 0

[Model62]
SLT = berm
Position = 73.6877441, 10, 164.986908
LookVector = 0.205330983, 0, -0.978692591
UpVector = 0, 1, 0

[Model63]
SLT = berm
Position = 75.3334808, 10, 156.559738
LookVector = 0.18147023, 0, -0.983396411
UpVector = 0, 1, 0

[Model64]
SLT = berm
Position = 76.8852386, 10, 147.797791
LookVector = 0.175586626, 0, -0.98446399
UpVector = 0, 1, 0

[Model65]
SLT = berm
Position = 78.7698059, 10, 138.25914
LookVector = 0.217358112, 0, -0.976091921
UpVector = 0, 1, 0

[Model66]
SLT = berm
Position = 82.3627167, 10, 126.692963
LookVector = 0.392261088, 0, -0.919853866
UpVector = 0, 1, 0

[Model67]
SLT = berm
Position = 89.5634613, 10, 114.933128
LookVector = 0.635335684, 0, -0.772236049
UpVector = 0, 1, 0

[Model68]
SLT = berm
Position = 100.842308, 10, 105.475967
LookVector = 0.856710255, 0, -0.515797973
UpVector = 0, 1, 0

[Model69]
SLT = berm
Position = 111.354477, 10, 100.37822
LookVector = 0.927468002, 0, -0.373902678
UpVector = 0, 1, 0

[Model70]
SLT = berm
Position = 121.607056, 10, 96.9584045
LookVector = 0.961990535, 0, -0.273082793
UpVector = 0, 1, 0

[Model71]
SLT = wall
Position = 24, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model72]
SLT = wall
Position = 40, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model73]
SLT = wall
Position = 56, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model74]
SLT = wall
Position = 72, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model75]
SLT = wall
Position = 88, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model76]
SLT = wall
Position = 104, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model77]
SLT = wall
Position = 120, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model78]
SLT = wall
Position = 136, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model79]
SLT = wall
Position = 152, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model80]
SLT = wall
Position = 168, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model81]
SLT = wall
Position = 184, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model82]
SLT = wall
Position = 200, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model83]
SLT = wall
Position = 216, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model84]
SLT = wall
Position = 232, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model85]
SLT = wall
Position = 248, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model86]
SLT = wall
Position = 264, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model87]
SLT = wall
Position = 280, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model88]
SLT = wall
Position = 296, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model89]
SLT = wall
Position = 312, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model90]
SLT = wall
Position = 328, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model91]
SLT = wall
Position = 344, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model92]
SLT = wall
Position = 360, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model93]
SLT = wall
Position = 376, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model94]
SLT = wall
Position = 392, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model95]
SLT = wall
Position = 408, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model96]
SLT = wall
Position = 424, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model97]
SLT = wall
Position = 440, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model98]
SLT = wall
Position = 456, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model99]
SLT = wall
Position = 472, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model100]
SLT = wall
Position = 488, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model101]
SLT = wall
Position = 24, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model102]
SLT = wall
Position = 40, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model103]
SLT = wall
Position = 56, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model104]
SLT = wall
Position = 72, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model105]
SLT = wall
Position = 88, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model106]
SLT = wall
Position = 104, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model107]
SLT = wall
Position = 120, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model108]
SLT = wall
Position = 136, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model109]
SLT = wall
Position = 152, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model110]
SLT = wall
Position = 168, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model111]
SLT = wall
Position = 184, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model112]
SLT = wall
Position = 200, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model113]
SLT = wall
Position = 216, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model114]
SLT = wall
Position = 232, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model115]
SLT = wall
Position = 248, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model116]
SLT = wall
Position = 264, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model117]
SLT = wall
Position = 280, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model118]
SLT = wall
Position = 296, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model119]
SLT = wall
Position = 312, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model120]
SLT = wall
Position = 328, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model121]
SLT = wall
Position = 344, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model122]
SLT = wall
Position = 360, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model123]
SLT = wall
Position = 376, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model124]
SLT = wall
Position = 392, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model125]
SLT = wall
Position = 408, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model126]
SLT = wall
Position = 424, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model127]
SLT = wall
Position = 440, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model128]
SLT = wall
Position = 456, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model129]
SLT = wall
Position = 472, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model130]
SLT = wall
Position = 488, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Model131]
SLT = wall
Position = 24, 10, 40
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model132]
SLT = wall
Position = 24, 10, 56
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model133]
SLT = wall
Position = 24, 10, 72
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model134]
SLT = wall
Position = 24, 10, 88
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model135]
SLT = wall
Position = 24, 10, 104
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model136]
SLT = wall
Position = 24, 10, 120
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model137]
SLT = wall
Position = 24, 10, 136
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model138]
SLT = wall
Position = 24, 10, 152
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model139]
SLT = wall
Position = 24, 10, 168
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model140]
SLT = wall
Position = 24, 10, 184
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model141]
SLT = wall
Position = 24, 10, 200
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model142]
SLT = wall
Position = 24, 10, 216
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model143]
SLT = wall
Position = 24, 10, 232
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model144]
SLT = wall
Position = 24, 10, 248
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model145]
SLT = wall
Position = 24, 10, 264
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model146]
SLT = wall
Position = 24, 10, 280
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model147]
SLT = wall
Position = 24, 10, 296
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model148]
SLT = wall
Position = 24, 10, 312
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model149]
SLT = wall
Position = 24, 10, 328
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model150]
SLT = wall
Position = 24, 10, 344
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model151]
SLT = wall
Position = 24, 10, 360
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model152]
SLT = wall
Position = 24, 10, 376
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model153]
SLT = wall
Position = 24, 10, 392
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model154]
SLT = wall
Position = 24, 10, 408
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model155]
SLT = wall
Position = 24, 10, 424
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model156]
SLT = wall
Position = 24, 10, 440
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model157]
SLT = wall
Position = 24, 10, 456
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model158]
SLT = wall
Position = 24, 10, 472
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model159]
SLT = wall
Position = 488, 10, 40
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model160]
SLT = wall
Position = 488, 10, 56
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model161]
SLT = wall
Position = 488, 10, 72
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model162]
SLT = wall
Position = 488, 10, 88
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model163]
SLT = wall
Position = 488, 10, 104
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model164]
SLT = wall
Position = 488, 10, 120
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model165]
SLT = wall
Position = 488, 10, 136
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model166]
SLT = wall
Position = 488, 10, 152
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model167]
SLT = wall
Position = 488, 10, 168
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model168]
SLT = wall
Position = 488, 10, 184
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model169]
SLT = wall
Position = 488, 10, 200
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model170]
SLT = wall
Position = 488, 10, 216
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model171]
SLT = wall
Position = 488, 10, 232
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model172]
SLT = wall
Position = 488, 10, 248
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model173]
SLT = wall
Position = 488, 10, 264
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model174]
SLT = wall
Position = 488, 10, 280
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model175]
SLT = wall
Position = 488, 10, 296
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model176]
SLT = wall
Position = 488, 10, 312
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model177]
SLT = wall
Position = 488, 10, 328
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model178]
SLT = wall
Position = 488, 10, 344
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model179]
SLT = wall
Position = 488, 10, 360
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model180]
SLT = wall
Position = 488, 10, 376
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model181]
SLT = wall
Position = 488, 10, 392
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model182]
SLT = wall
Position = 488, 10, 408
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model183]
SLT = wall
Position = 488, 10, 424
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model184]
SLT = wall
Position = 488, 10, 440
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model185]
SLT = wall
Position = 488, 10, 456
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Model186]
SLT = wall
Position = 488, 10, 472
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[CollisionObjects]
NumberOfCollisionObjects = 186

[Object1]
COL = start_gate.col
Position = 159.766342, 10, 106.993607
LookVector = 0.993410468, 0, -0.114610627
UpVector = 0, 1, 0

[Object2]
COL = tabletop.col
Position = 269.61795, 10, 102.534523
LookVector = 0.999975622, 0, 0.00698409369
UpVector = 0, 1, 0

[Object3]
COL = tabletop.col
Position = 261.955078, 10, 370.037567
LookVector = -0.999407828, 0, -0.0344086215
UpVector = 0, 1, 0

[Object4]
COL = berm.col
Position = 356.235504, 10, 89.4667435
LookVector = 0.994792283, 0, 0.101923183
UpVector = 0, 1, 0

[Object5]
COL = berm.col
Position = 365.543304, 10, 90.5077209
LookVector = 0.992366672, 0, 0.12332242
UpVector = 0, 1, 0

[Object6]
COL = berm.col
Position = 375.07135, 10, 91.84552
LookVector = 0.9871912, 0, 0.159541667
UpVector = 0, 1, 0

[Object7]
COL = berm.col
Position = 384.700165, 10, 93.618309
LookVector = 0.978689849, 0, 0.205344066
UpVector = 0, 1, 0

[Object8]
COL = berm.col
Position = 394.291412, 10, 95.8504333
LookVector = 0.967226267, 0, 0.253915995
UpVector = 0, 1, 0

[Object9]
COL = berm.col
Position = 403.981323, 10, 98.6846085
LookVector = 0.948815644, 0, 0.31583029
UpVector = 0, 1, 0

[Object10]
COL = berm.col
Position = 414.699524, 10, 103.046036
LookVector = 0.890116394, 0, 0.45573321
UpVector = 0, 1, 0

[Object11]
COL = berm.col
Position = 425.418427, 10, 109.944649
LookVector = 0.767679155, 0, 0.640834332
UpVector = 0, 1, 0

[Object12]
COL = berm.col
Position = 435.209442, 10, 121.762703
LookVector = 0.476434529, 0, 0.879209936
UpVector = 0, 1, 0

[Object13]
COL = berm.col
Position = 439.97821, 10, 133.372482
LookVector = 0.281944096, 0, 0.959430873
UpVector = 0, 1, 0

[Object14]
COL = berm.col
Position = 442.382996, 10, 143.806885
LookVector = 0.184049055, 0, 0.98291707
UpVector = 0, 1, 0

[Object15]
COL = berm.col
Position = 444.002136, 10, 152.846207
LookVector = 0.173442543, 0, 0.984843969
UpVector = 0, 1, 0

[Object16]
COL = berm.col
Position = 445.565857, 10, 161.314774
LookVector = 0.195877537, 0, 0.980628371
UpVector = 0, 1, 0

[Object17]
COL = berm.col
Position = 447.394287, 10, 170.262039
LookVector = 0.188231558, 0, 0.982124627
UpVector = 0, 1, 0

[Object18]
COL = berm.col
Position = 448.987793, 10, 180.014343
LookVector = 0.13700375, 0, 0.990570486
UpVector = 0, 1, 0

[Object19]
COL = whoop.col
Position = 434.944122, 10, 211.201279
LookVector = 0.0641639903, 0, 0.997939348
UpVector = 0, 1, 0

[Object20]
COL = whoop.col
Position = 435.741058, 10, 227.180878
LookVector = 0.037495248, 0, 0.999296784
UpVector = 0, 1, 0

[Object21]
COL = whoop.col
Position = 436.15918, 10, 243.175095
LookVector = 0.0157279875, 0, 0.999876261
UpVector = 0, 1, 0

[Object22]
COL = whoop.col
Position = 436.237427, 10, 259.174622
LookVector = -0.00474130921, 0, 0.999988735
UpVector = 0, 1, 0

[Object23]
COL = whoop.col
Position = 435.984283, 10, 275.172272
LookVector = -0.0259892475, 0, 0.99966222
UpVector = 0, 1, 0

[Object24]
COL = whoop.col
Position = 435.376923, 10, 291.160339
LookVector = -0.0498336591, 0, 0.998757541
UpVector = 0, 1, 0

[Object25]
COL = whoop.col
Position = 434.348755, 10, 307.126648
LookVector = -0.0790217593, 0, 0.996872902
UpVector = 0, 1, 0

[Object26]
COL = berm.col
Position = 449.884705, 10, 323.015625
LookVector = -0.115005761, 0, 0.993364871
UpVector = 0, 1, 0

[Object27]
COL = berm.col
Position = 448.608459, 10, 332.580414
LookVector = -0.152901679, 0, 0.988241434
UpVector = 0, 1, 0

[Object28]
COL = berm.col
Position = 446.896729, 10, 342.248291
LookVector = -0.200347438, 0, 0.979724944
UpVector = 0, 1, 0

[Object29]
COL = berm.col
Position = 444.656586, 10, 351.878479
LookVector = -0.251242489, 0, 0.967924178
UpVector = 0, 1, 0

[Object30]
COL = berm.col
Position = 441.953857, 10, 361.357422
LookVector = -0.299768418, 0, 0.954011977
UpVector = 0, 1, 0

[Object31]
COL = berm.col
Position = 438.402374, 10, 371.234436
LookVector = -0.382623106, 0, 0.923904479
UpVector = 0, 1, 0

[Object32]
COL = berm.col
Position = 433.896332, 10, 380.86499
LookVector = -0.469743013, 0, 0.882803202
UpVector = 0, 1, 0

[Object33]
COL = berm.col
Position = 427.587555, 10, 390.792084
LookVector = -0.606939733, 0, 0.794747829
UpVector = 0, 1, 0

[Object34]
COL = berm.col
Position = 419.729858, 10, 399.548401
LookVector = -0.728335202, 0, 0.685221016
UpVector = 0, 1, 0

[Object35]
COL = berm.col
Position = 409.574677, 10, 407.197601
LookVector = -0.860250235, 0, 0.509872079
UpVector = 0, 1, 0

[Object36]
COL = berm.col
Position = 399.076416, 10, 412.336121
LookVector = -0.930170715, 0, 0.36712724
UpVector = 0, 1, 0

[Object37]
COL = berm.col
Position = 387.950806, 10, 415.720337
LookVector = -0.975758314, 0, 0.218851119
UpVector = 0, 1, 0

[Object38]
COL = berm.col
Position = 376.114502, 10, 417.439209
LookVector = -0.998977482, 0, 0.0452104844
UpVector = 0, 1, 0

[Object39]
COL = berm.col
Position = 363.815918, 10, 416.685699
LookVector = -0.988582134, 0, -0.150682762
UpVector = 0, 1, 0

[Object40]
COL = berm.col
Position = 166.532654, 10, 414.605469
LookVector = -0.969337285, 0, 0.245733932
UpVector = 0, 1, 0

[Object41]
COL = berm.col
Position = 155.835159, 10, 416.740662
LookVector = -0.990806699, 0, 0.135284781
UpVector = 0, 1, 0

[Object42]
COL = berm.col
Position = 144.194733, 10, 417.443878
LookVector = -0.999761701, 0, -0.0218304265
UpVector = 0, 1, 0

[Object43]
COL = berm.col
Position = 131.727036, 10, 415.646667
LookVector = -0.972548246, 0, -0.232701421
UpVector = 0, 1, 0

[Object44]
COL = berm.col
Position = 121.114746, 10, 412.407349
LookVector = -0.936351955, 0, -0.351062775
UpVector = 0, 1, 0

[Object45]
COL = berm.col
Position = 110.013123, 10, 406.949921
LookVector = -0.84826678, 0, -0.529569089
UpVector = 0, 1, 0

[Object46]
COL = berm.col
Position = 100.466667, 10, 399.726654
LookVector = -0.742444575, 0, -0.669907451
UpVector = 0, 1, 0

[Object47]
COL = berm.col
Position = 92.161087, 10, 390.459656
LookVector = -0.591497302, 0, -0.806306958
UpVector = 0, 1, 0

[Object48]
COL = berm.col
Position = 86.1703644, 10, 380.986694
LookVector = -0.481517673, 0, -0.876436353
UpVector = 0, 1, 0

[Object49]
COL = berm.col
Position = 81.4888382, 10, 370.969788
LookVector = -0.371872783, 0, -0.928283691
UpVector = 0, 1, 0

[Object50]
COL = berm.col
Position = 78.0602875, 10, 361.400116
LookVector = -0.307264954, 0, -0.951624036
UpVector = 0, 1, 0

[Object51]
COL = berm.col
Position = 75.299614, 10, 351.712189
LookVector = -0.246509224, 0, -0.96914041
UpVector = 0, 1, 0

[Object52]
COL = berm.col
Position = 73.1085129, 10, 342.261749
LookVector = -0.206286192, 0, -0.978491724
UpVector = 0, 1, 0

[Object53]
COL = berm.col
Position = 71.3658752, 10, 332.41806
LookVector = -0.148511067, 0, -0.988910735
UpVector = 0, 1, 0

[Object54]
COL = whoop.col
Position = 85.6435623, 10, 307.038116
LookVector = -0.0812546685, 0, -0.996693373
UpVector = 0, 1, 0

[Object55]
COL = whoop.col
Position = 84.6190567, 10, 291.071564
LookVector = -0.0509341247, 0, -0.99870199
UpVector = 0, 1, 0

[Object56]
COL = whoop.col
Position = 84.0131226, 10, 275.083435
LookVector = -0.0275585391, 0, -0.999620199
UpVector = 0, 1, 0

[Object57]
COL = whoop.col
Position = 83.7624359, 10, 259.085724
LookVector = -0.00630270038, 0, -0.999980152
UpVector = 0, 1, 0

[Object58]
COL = whoop.col
Position = 83.8433228, 10, 243.086227
LookVector = 0.0147164157, 0, -0.999891698
UpVector = 0, 1, 0

[Object59]
COL = whoop.col
Position = 84.2624054, 10, 227.092102
LookVector = 0.0364706628, 0, -0.999334753
UpVector = 0, 1, 0

[Object60]
COL = whoop.col
Position = 85.0619659, 10, 211.112625
LookVector = 0.0617933832, 0, -0.998088956
UpVector = 0, 1, 0

[Object61]
COL = berm.col
Position = 71.8383942, 10, 174.597229
LookVector = 0.159758598, 0, -0.987156153
UpVector = 0, 1, 0

[Object62]
COL = berm.col
Position = 73.6877441, 10, 164.986908
LookVector = 0.205330983, 0, -0.978692591
UpVector = 0, 1, 0

[Object63]
COL = berm.col
Position = 75.3334808, 10, 156.559738
LookVector = 0.18147023, 0, -0.983396411
UpVector = 0, 1, 0

[Object64]
COL = berm.col
Position = 76.8852386, 10, 147.797791
LookVector = 0.175586626, 0, -0.98446399
UpVector = 0, 1, 0

[Object65]
COL = berm.col
Position = 78.7698059, 10, 138.25914
LookVector = 0.217358112, 0, -0.976091921
UpVector = 0, 1, 0

[Object66]
COL = berm.col
Position = 82.3627167, 10, 126.692963
LookVector = 0.392261088, 0, -0.919853866
UpVector = 0, 1, 0

[Object67]
COL = berm.col
Position = 89.5634613, 10, 114.933128
LookVector = 0.635335684, 0, -0.772236049
UpVector = 0, 1, 0

[Object68]
COL = berm.col
Position = 100.842308, 10, 105.475967
LookVector = 0.856710255, 0, -0.515797973
UpVector = 0, 1, 0

[Object69]
COL = berm.col
Position = 111.354477, 10, 100.37822
LookVector = 0.927468002, 0, -0.373902678
UpVector = 0, 1, 0

[Object70]
COL = berm.col
Position = 121.607056, 10, 96.9584045
LookVector = 0.961990535, 0, -0.273082793
UpVector = 0, 1, 0

[Object71]
COL = wall.col
Position = 24, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object72]
COL = wall.col
Position = 40, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object73]
COL = wall.col
Position = 56, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object74]
COL = wall.col
Position = 72, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object75]
COL = wall.col
Position = 88, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object76]
COL = wall.col
Position = 104, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object77]
COL = wall.col
Position = 120, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object78]
COL = wall.col
Position = 136, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object79]
COL = wall.col
Position = 152, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object80]
COL = wall.col
Position = 168, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object81]
COL = wall.col
Position = 184, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object82]
COL = wall.col
Position = 200, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object83]
COL = wall.col
Position = 216, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object84]
COL = wall.col
Position = 232, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object85]
COL = wall.col
Position = 248, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object86]
COL = wall.col
Position = 264, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object87]
COL = wall.col
Position = 280, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object88]
COL = wall.col
Position = 296, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object89]
COL = wall.col
Position = 312, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object90]
COL = wall.col
Position = 328, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object91]
COL = wall.col
Position = 344, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object92]
COL = wall.col
Position = 360, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object93]
COL = wall.col
Position = 376, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object94]
COL = wall.col
Position = 392, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object95]
COL = wall.col
Position = 408, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object96]
COL = wall.col
Position = 424, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object97]
COL = wall.col
Position = 440, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object98]
COL = wall.col
Position = 456, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object99]
COL = wall.col
Position = 472, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object100]
COL = wall.col
Position = 488, 10, 24
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object101]
COL = wall.col
Position = 24, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object102]
COL = wall.col
Position = 40, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object103]
COL = wall.col
Position = 56, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object104]
COL = wall.col
Position = 72, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object105]
COL = wall.col
Position = 88, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object106]
COL = wall.col
Position = 104, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object107]
COL = wall.col
Position = 120, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object108]
COL = wall.col
Position = 136, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object109]
COL = wall.col
Position = 152, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object110]
COL = wall.col
Position = 168, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object111]
COL = wall.col
Position = 184, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object112]
COL = wall.col
Position = 200, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object113]
COL = wall.col
Position = 216, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object114]
COL = wall.col
Position = 232, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object115]
COL = wall.col
Position = 248, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object116]
COL = wall.col
Position = 264, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object117]
COL = wall.col
Position = 280, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object118]
COL = wall.col
Position = 296, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object119]
COL = wall.col
Position = 312, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object120]
COL = wall.col
Position = 328, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object121]
COL = wall.col
Position = 344, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object122]
COL = wall.col
Position = 360, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object123]
COL = wall.col
Position = 376, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object124]
COL = wall.col
Position = 392, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object125]
COL = wall.col
Position = 408, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object126]
COL = wall.col
Position = 424, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object127]
COL = wall.col
Position = 440, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object128]
COL = wall.col
Position = 456, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object129]
COL = wall.col
Position = 472, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object130]
COL = wall.col
Position = 488, 10, 488
LookVector = 1, 0, 0
UpVector = 0, 1, 0

[Object131]
COL = wall.col
Position = 24, 10, 40
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object132]
COL = wall.col
Position = 24, 10, 56
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object133]
COL = wall.col
Position = 24, 10, 72
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object134]
COL = wall.col
Position = 24, 10, 88
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object135]
COL = wall.col
Position = 24, 10, 104
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object136]
COL = wall.col
Position = 24, 10, 120
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object137]
COL = wall.col
Position = 24, 10, 136
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object138]
COL = wall.col
Position = 24, 10, 152
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object139]
COL = wall.col
Position = 24, 10, 168
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object140]
COL = wall.col
Position = 24, 10, 184
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object141]
COL = wall.col
Position = 24, 10, 200
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object142]
COL = wall.col
Position = 24, 10, 216
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object143]
COL = wall.col
Position = 24, 10, 232
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object144]
COL = wall.col
Position = 24, 10, 248
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object145]
COL = wall.col
Position = 24, 10, 264
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object146]
COL = wall.col
Position = 24, 10, 280
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object147]
COL = wall.col
Position = 24, 10, 296
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object148]
COL = wall.col
Position = 24, 10, 312
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object149]
COL = wall.col
Position = 24, 10, 328
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object150]
COL = wall.col
Position = 24, 10, 344
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object151]
COL = wall.col
Position = 24, 10, 360
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object152]
COL = wall.col
Position = 24, 10, 376
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object153]
COL = wall.col
Position = 24, 10, 392
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object154]
COL = wall.col
Position = 24, 10, 408
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object155]
COL = wall.col
Position = 24, 10, 424
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object156]
COL = wall.col
Position = 24, 10, 440
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object157]
COL = wall.col
Position = 24, 10, 456
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object158]
COL = wall.col
Position = 24, 10, 472
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object159]
COL = wall.col
Position = 488, 10, 40
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object160]
COL = wall.col
Position = 488, 10, 56
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object161]
COL = wall.col
Position = 488, 10, 72
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object162]
COL = wall.col
Position = 488, 10, 88
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object163]
COL = wall.col
Position = 488, 10, 104
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object164]
COL = wall.col
Position = 488, 10, 120
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object165]
COL = wall.col
Position = 488, 10, 136
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object166]
COL = wall.col
Position = 488, 10, 152
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object167]
COL = wall.col
Position = 488, 10, 168
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object168]
COL = wall.col
Position = 488, 10, 184
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object169]
COL = wall.col
Position = 488, 10, 200
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object170]
COL = wall.col
Position = 488, 10, 216
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object171]
COL = wall.col
Position = 488, 10, 232
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object172]
COL = wall.col
Position = 488, 10, 248
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object173]
COL = wall.col
Position = 488, 10, 264
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object174]
COL = wall.col
Position = 488, 10, 280
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object175]
COL = wall.col
Position = 488, 10, 296
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object176]
COL = wall.col
Position = 488, 10, 312
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object177]
COL = wall.col
Position = 488, 10, 328
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object178]
COL = wall.col
Position = 488, 10, 344
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object179]
COL = wall.col
Position = 488, 10, 360
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object180]
COL = wall.col
Position = 488, 10, 376
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object181]
COL = wall.col
Position = 488, 10, 392
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object182]
COL = wall.col
Position = 488, 10, 408
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object183]
COL = wall.col
Position = 488, 10, 424
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object184]
COL = wall.col
Position = 488, 10, 440
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object185]
COL = wall.col
Position = 488, 10, 456
LookVector = 0, 0, 1
UpVector = 0, 1, 0

[Object186]
COL = wall.col
Position = 488, 10, 472
LookVector = 0, 0, 1
UpVector = 0, 1, 0

