# Demonstration 3: an apartment (classic design with background pictures). Format as in
# demo1.tpl. The scene buttons of this demonstration send the numbers the demo device translates
# for demonstration 3: 3 dining, 2 cooking, 23 television, 20 romantic evening, 10 wake up and
# 12 bedroom romantic.
setting startpage 1
setting design_pref 0
setting md5 demo3

frame type=h id=1 baseframeid=3
  frame type=p pt=x pv=340 pm=0 id=2 target=3 page=1
  frame type=p pt=r pm=200 id=3 target=-1 page=2

page 1 @apartment extra=Image=IM040,bgImageID=100001,bgImageDisplayType=3,bgBarColorR=60,bgBarColorG=44,bgBarColorB=30,fgBarColorR=255,fgBarColorG=255,fgBarColorB=255,indicolor=white
  time @demo_running_time extra=date=0
  subpage value=2
  subpage value=3
  subpage value=4
  subpage value=5
  subpage value=6
  subpage value=7
  subpage value=8
  subpage value=9
  subpage value=10
  subpage value=11
  subpage value=12

page 2 @living_room extra=Image=IM101,bgImageID=100002,bgImageDisplayType=4,fgColorR=255,fgColorG=255,fgColorB=255,spColorR=90,spColorG=90,spColorB=90,indicolor=white
  dimmer @spots_bookcase status=4 send=1/3/2
  dimmer @spots_fireplace status=2 send=1/3/7
  dimmer @coffee_table status=68 send=1/3/12
  dimmer @floor_lamp status=5 send=1/3/17
  switch @television status=22 send=1/3/30 extra=SW014
  switch @ceiling_light status=43 send=1/3/0 extra=SW001
  switch @bookcase_lighting status=41 send=1/3/10
  switch @wall_sockets status=42 send=1/3/5
  sendvalue @scene_television send=3/1/0 value=23 extra="5.010IM117 left"
  sendvalue @scene_living_romantic send=3/1/0 value=20 extra="5.010IM115 left"
  sendvalue @living_room_off send=4/0/4 value=1 extra="1.001IM113 left"

page 3 @kitchen extra=Image=IM104,bgImageID=100003,bgImageDisplayType=4
  dimmer @spots status=1 send=0/0/8
  dimmer @dining_table status=3 send=0/0/3
  dimmer @counter_lights status=8 send=0/0/13
  dimmer @sink status=9 send=0/1/2
  switch @sockets status=75 send=0/0/16
  switch @extractor_hood status=32 send=0/0/1
  switch @coffee_machine status=33 send=0/0/11
  sendvalue @scene_dining send=3/1/0 value=3 extra="5.010IM112 left"
  sendvalue @scene_cooking send=3/1/0 value=2 extra="5.010IM114 left"
  sendvalue @kitchen_off send=4/0/5 value=1 extra="1.001IM113 left"

page 4 @bedroom extra=Image=IM105,bgImageID=100004,bgImageDisplayType=1,fgColorR=255,fgColorG=255,fgColorB=255,indicolor=white
  dimmer @wall_lights status=14 send=1/1/2
  dimmer @closet_lights status=15 send=1/1/7
  dimmer @bedside_lamps status=16 send=1/1/17
  switch @colour_wall status=38 send=1/1/0
  switch @curtains status=73 send=2/1/0 extra=SW026
  sendvalue @scene_wake_up send=3/1/0 value=10 extra="5.010IM118 left"
  sendvalue @scene_bedroom_romantic send=3/1/0 value=12 extra="5.010IM116 left"
  sendvalue @bedroom_off send=4/0/6 value=1 extra="1.001IM113 left"

page 5 @bathroom extra=Image=IM107,bgImageID=100005,bgImageDisplayType=4
  dimmer @ceiling_light status=17 send=1/2/2
  dimmer @mirror_light status=70 send=1/2/7
  switch @towel_heater status=28 send=1/2/0
  switch @ventilation status=29 send=1/2/5
  humid @humidity status=66 extra=decimals=0

page 6 @colour_and_mood extra=Image=IM689,bgImageID=100006,bgImageDisplayType=4
  rgb @colour_light status=0 extra=RSt=87,GSt=86,BSt=85,RSg=5/0/3,GSg=5/0/2,BSg=5/0/1,rgbtype=3
  dimmer @reading_lamp status=6 send=1/3/22
  dimmer @window_light status=7 send=1/3/27
  switch @fairy_lights status=44 send=1/3/15
  switch @sound_system status=45 send=1/3/20
  switch @fireplace status=46 send=1/3/25 extra=SW005

page 7 @climate extra=Image=IM109,bgImageID=100007,bgImageDisplayType=4
  tempcontrol @set_point status=67 send=4/0/2 extra=ct=65,st=0.5,minval=12,maxval=28,decimals=1
  iconrow @heating_mode extra="nroficons=6,icon0bgcu=design01buttonbg,icon0bgcs=design01buttonbg,icon0icim=201-0-0,icon0isim=201-0-1,icon0slgr=4/0/3,icon0sles=5.010,icon0slva=0,icon0usgr=4/0/3,icon0uses=5.010,icon0usva=0,icon0stat=78-eq-0-i,icon1bgcu=design01buttonbg,icon1bgcs=design01buttonbg,icon1icim=202-0-0,icon1isim=202-0-1,icon1slgr=4/0/3,icon1sles=5.010,icon1slva=1,icon1usgr=4/0/3,icon1uses=5.010,icon1usva=1,icon1stat=78-eq-1-i,icon2bgcu=design01buttonbg,icon2bgcs=design01buttonbg,icon2icim=203-0-0,icon2isim=203-0-1,icon2slgr=4/0/3,icon2sles=5.010,icon2slva=2,icon2usgr=4/0/3,icon2uses=5.010,icon2usva=2,icon2stat=78-eq-2-i,icon3bgcu=design01buttonbg,icon3bgcs=design01buttonbg,icon3icim=204-0-0,icon3isim=204-0-1,icon3slgr=4/0/3,icon3sles=5.010,icon3slva=3,icon3usgr=4/0/3,icon3uses=5.010,icon3usva=3,icon3stat=78-eq-3-i,icon4bgcu=design01buttonbg,icon4bgcs=design01buttonbg,icon4icim=205-0-0,icon4isim=205-0-1,icon4slgr=4/0/3,icon4sles=5.010,icon4slva=4,icon4usgr=4/0/3,icon4uses=5.010,icon4usva=4,icon4stat=78-eq-4-i,icon5bgcu=design01buttonbg,icon5bgcs=design01buttonbg,icon5icim=206-0-0,icon5isim=206-0-1,icon5slgr=4/0/3,icon5sles=5.010,icon5slva=5,icon5usgr=4/0/3,icon5uses=5.010,icon5usva=5,icon5stat=78-eq-5-i"
  tempc @room_temperature status=65 extra=decimals=1
  tempc @outside_temperature status=59 extra=decimals=1
  humid @humidity status=66 extra=decimals=0
  wind @wind_speed status=64 extra=decimals=1
  press @air_pressure status=88 extra=units=*s;hPa,factor=0.01,decimals=1

page 8 @blinds_and_garden extra=Image=IM108,bgImageID=100008,bgImageDisplayType=4
  switch @curtains status=73 send=2/1/0 extra=SW026
  switch @blinds status=74 send=2/1/1 extra=SW028
  switch @awning status=72 send=2/0/1 extra=SW027
  switch @garden_lights status=71 send=0/5/0
  switch @pond_pump status=18 send=2/1/31
  switch @sprinklers status=58 send=2/1/12

page 9 @energy extra=Image=IM110,bgImageID=100009,bgImageDisplayType=4
  freevalue @current_power status=63 extra=units=*s;W,decimals=0
  freevalue @electricity_meter status=60 extra=units=*s;kWh,decimals=0
  freevalue @gas_meter status=62 extra=units=*s;m*3;,decimals=0
  graph @power_consumption value=93 extra="yname={hex:@unit_watt},EID=93,EIW=96,bgstyle=3"
  graph @humidity value=94 extra="yname={hex:@unit_percent},EIW=94,bgstyle=3"

page 10 @cameras extra=Image=IM111,bgImageID=100010,bgImageDisplayType=4
  camera @front_door extra=size=640x480,demonr=1,noWarning=1
  camera @garden extra=size=640x480,demonr=2,noWarning=1
  switch @front_door_light status=40 send=0/4/0

page 11 @weather extra=Image=IM066,bgImageID=16,bgImageDisplayType=4
  tempc @outside_temperature status=59 extra=decimals=1
  inten @brightness status=61 extra=decimals=0
  wind @wind_speed status=64 extra=decimals=1
  graph @outside_temperature_history value=89 extra="yname={hex:@unit_celsius},EIW=89,EID=91,showMinMax=yes,bgstyle=3"
  graph @wind_speed_history value=95 extra="yname={hex:@unit_wind},EIW=95,bgstyle=3"

page 12 @hall_and_central_functions extra=Image=IM119,bgImageID=19,bgImageDisplayType=3
  dimmer @hall_lights status=10 send=0/4/2
  dimmer @landing status=12 send=1/0/2
  switch @stairs_light status=31 send=1/0/0
  switch @front_door_light status=40 send=0/4/0
  switch @entrance_light status=21 send=0/4/7
  switch @doorbell_silent status=19 send=0/4/5
  freevalue @last_scene status=23 extra=decimals=0
  sendvalue @welcome_home send=4/0/8 value=1 extra="1.001IM119 left"
  sendvalue @all_off send=4/0/7 value=1 extra="1.001IM113 left,confirm=1"
