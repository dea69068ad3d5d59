# Demonstration 1: a family house (design one, dark colour scheme).
# Lines: "setting NAME VALUE"; "frame KEY=VALUE..." (an indented frame is a child of the frame
# above it); "page NUMBER @NAME KEY=VALUE..." followed by indented cells
# "TYPE [@NAME|"TEXT"] KEY=VALUE...". @NAME is looked up in texts/<language>.json; in option values
# {hex:@NAME} is the hexadecimal UTF-8 of the text. Keys: status, send, value, extra, raw, iex.
setting startpage 1
setting design_pref 1004
setting md5 demo1

frame type=h id=1 baseframeid=3
  frame type=p pt=x pv=360 pm=0 id=2 target=3 page=1
  frame type=p pt=r pm=200 id=3 target=-1 page=2

page 1 @home extra=Image=IM119
  time @demo_running_time extra=date=0,halfheight=1
  subpage value=2
  subpage value=3
  subpage value=5
  subpage value=7
  subpage value=9
  subpage value=10
  subpage value=11
  subpage value=12
  subpage value=13
  subpage value=14

page 2 @floor_plan iex=1 extra=Image=IM999,IconID=300011,fgImageID=400001,poss=90
  subpage @living_room value=4 raw=posx=260,posy=330,pfgicon0=102-0-0,pfgicon1=102-0-0
  subpage @kitchen value=6 raw=posx=700,posy=300,pfgicon0=103-0-0,pfgicon1=103-0-0
  subpage @bedroom value=8 raw=posx=300,posy=800,pfgicon0=105-0-0,pfgicon1=105-0-0
  switch @ceiling_light status=43 send=1/3/0 raw=posx=200,posy=500,pfgicon0=1-0-0,pfgicon1=2-0-0
  dimmer @spots status=1 send=0/0/8 raw=posx=620,posy=200,pfgicon0=1-0-0,pfgicon1=2-0-0
  dimmer @dining_table status=3 send=0/0/3 raw=posx=760,posy=330,pfgicon0=1-0-0,pfgicon1=2-0-0
  dimmer @wall_lights status=14 send=1/1/2 raw=posx=60,posy=640,pfgicon0=1-0-0,pfgicon1=2-0-0
  switch @front_door_light status=40 send=0/4/0 raw=posx=720,posy=840,pfgicon0=1-0-0,pfgicon1=2-0-0
  tempc @room_temperature status=65 extra=decimals=1 raw=posx=320,posy=150

page 3 @living_room extra=Image=IM101
  groupheader @lighting
  dimmer @spots_bookcase status=4 send=1/3/2
  dimmer @spots_fireplace status=2 send=1/3/7
  dimmer @coffee_table status=68 send=1/3/12 extra=Step:005,Extended
  dimmer @floor_lamp status=5 send=1/3/17
  dimmer @reading_lamp status=6 send=1/3/22
  switch @ceiling_light status=43 send=1/3/0 extra=SW001
  switch @bookcase_lighting status=41 send=1/3/10
  rgb @colour_light status=0 extra=RSt=87,GSt=86,BSt=85,RSg=5/0/3,GSg=5/0/2,BSg=5/0/1,rgbtype=4
  groupheader @media_and_comfort
  switch @television status=22 send=1/3/30 extra=SW014
  switch @sound_system status=45 send=1/3/20
  switch @wall_sockets status=42 send=1/3/5
  switch @curtains status=73 send=2/1/0 extra=SW026
  subpage value=4
  sendvalue @living_room_off send=4/0/4 value=1 extra="1.001IM113 left,confirm=1"

page 4 @living_room_view iex=1 extra=Image=IM102,fgImageID=400011,poss=110
  dimmer @spots_bookcase status=4 send=1/3/2 raw=posx=180,posy=300,pfgicon0=1-0-0,pfgicon1=2-0-0
  dimmer @spots_fireplace status=2 send=1/3/7 raw=posx=520,posy=260,pfgicon0=1-0-0,pfgicon1=2-0-0
  dimmer @coffee_table status=68 send=1/3/12 raw=posx=480,posy=700,pfgicon0=1-0-0,pfgicon1=2-0-0
  switch @television status=22 send=1/3/30 raw=posx=800,posy=420,pfgicon0=21-0-0,pfgicon1=22-0-0
  switch @curtains status=73 send=2/1/0 raw=posx=900,posy=180,pfgicon0=28-0-0,pfgicon1=27-0-0
  tempc @room_temperature status=65 extra=decimals=1 raw=posx=120,posy=850

page 5 @kitchen extra=Image=IM104
  groupheader @lighting
  dimmer @spots status=1 send=0/0/8
  dimmer @dining_table status=3 send=0/0/3
  dimmer @counter_lights status=8 send=0/0/13
  dimmer @sink status=9 send=0/1/2
  switch @pantry_light status=35 send=0/1/0
  groupheader @appliances
  switch @sockets status=75 send=0/0/16
  switch @extractor_hood status=32 send=0/0/1
  switch @coffee_machine status=33 send=0/0/11
  switch @dishwasher status=20 send=0/1/5 extra=RO
  iconrow @kitchen_scenes extra="nroficons=2,icon0bgcu=design01buttonbg,icon0bgcs=design01buttonbg,icon0icim=112-0-0,icon0isim=112-0-1,icon0type=se,icon0sceneid=47,icon0stat=23-eq-47-i,icon1bgcu=design01buttonbg,icon1bgcs=design01buttonbg,icon1icim=114-0-0,icon1isim=114-0-1,icon1type=se,icon1sceneid=24,icon1stat=23-eq-24-i"
  subpage value=6
  sendvalue @kitchen_off send=4/0/5 value=1 extra="1.001IM113 left"

page 6 @kitchen_view iex=1 extra=Image=IM103,fgImageID=400009,poss=110
  dimmer @spots status=1 send=0/0/8 raw=posx=300,posy=200,pfgicon0=1-0-0,pfgicon1=2-0-0
  dimmer @dining_table status=3 send=0/0/3 raw=posx=700,posy=560,pfgicon0=1-0-0,pfgicon1=2-0-0
  dimmer @sink status=9 send=0/1/2 raw=posx=160,posy=600,pfgicon0=1-0-0,pfgicon1=2-0-0
  switch @sockets status=75 send=0/0/16 raw=posx=420,posy=640,pfgicon0=7-0-0,pfgicon1=6-0-0
  switch @coffee_machine status=33 send=0/0/11 raw=posx=880,posy=300,pfgicon0=7-0-0,pfgicon1=6-0-0

page 7 @bedroom extra=Image=IM105
  dimmer @wall_lights status=14 send=1/1/2
  dimmer @closet_lights status=15 send=1/1/7
  dimmer @bedside_lamps status=16 send=1/1/17 extra=onlyoff=1
  switch @colour_wall status=38 send=1/1/0
  switch @ceiling_fan status=37 send=1/1/5 extra=SW021
  switch @night_light status=36 send=1/1/15
  iconrow @bedroom_scenes extra="nroficons=2,icon0bgcu=design01buttonbg,icon0bgcs=design01buttonbg,icon0icim=115-0-0,icon0isim=115-0-1,icon0type=se,icon0sceneid=54,icon0stat=23-eq-54-i,icon1bgcu=design01buttonbg,icon1bgcs=design01buttonbg,icon1icim=116-0-0,icon1isim=116-0-1,icon1type=se,icon1sceneid=51,icon1stat=23-eq-51-i"
  subpage value=8
  sendvalue @bedroom_off send=4/0/6 value=1 extra="1.001IM113 left"

page 8 @bedroom_view iex=1 extra=Image=IM106,fgImageID=400007,poss=110
  dimmer @wall_lights status=14 send=1/1/2 raw=posx=250,posy=280,pfgicon0=1-0-0,pfgicon1=2-0-0
  dimmer @closet_lights status=15 send=1/1/7 raw=posx=850,posy=260,pfgicon0=1-0-0,pfgicon1=2-0-0
  switch @colour_wall status=38 send=1/1/0 raw=posx=560,posy=150,pfgicon0=1-0-0,pfgicon1=2-0-0
  switch @ceiling_fan status=37 send=1/1/5 raw=posx=540,posy=620,pfgicon0=29-0-0,pfgicon1=30-0-0

page 9 @bathroom extra=Image=IM107
  dimmer @ceiling_light status=17 send=1/2/2
  dimmer @mirror_light status=70 send=1/2/7
  switch @towel_heater status=28 send=1/2/0
  switch @ventilation status=29 send=1/2/5
  humid @humidity status=66 extra=decimals=0

page 10 @hall_and_garden extra=Image=IM108
  groupheader @hall
  dimmer @hall_lights status=10 send=0/4/2
  dimmer @landing status=12 send=1/0/2
  switch @stairs_light status=31 send=1/0/0
  switch @front_door_light status=40 send=0/4/0
  switch @entrance_light status=21 send=0/4/7
  switch @doorbell_silent status=19 send=0/4/5
  groupheader @garden
  switch @garden_lights status=71 send=0/5/0
  switch @pond_pump status=18 send=2/1/31
  switch @sprinklers status=58 send=2/1/12
  switch @awning status=72 send=2/0/1 extra=SW027
  switch @blinds status=74 send=2/1/1 extra=SW028

page 11 @climate extra=Image=IM109
  tempcontrol @set_point status=67 send=4/0/2 extra=ct=65,st=0.5,minval=12,maxval=28,decimals=1
  iconrow @heating_mode extra="nroficons=6,icon0bgcu=design01buttonbg,icon0bgcs=design01buttonbg,icon0icim=201-0-0,icon0isim=201-0-1,icon0slgr=4/0/3,icon0sles=5.010,icon0slva=0,icon0usgr=4/0/3,icon0uses=5.010,icon0usva=0,icon0stat=78-eq-0-i,icon1bgcu=design01buttonbg,icon1bgcs=design01buttonbg,icon1icim=202-0-0,icon1isim=202-0-1,icon1slgr=4/0/3,icon1sles=5.010,icon1slva=1,icon1usgr=4/0/3,icon1uses=5.010,icon1usva=1,icon1stat=78-eq-1-i,icon2bgcu=design01buttonbg,icon2bgcs=design01buttonbg,icon2icim=203-0-0,icon2isim=203-0-1,icon2slgr=4/0/3,icon2sles=5.010,icon2slva=2,icon2usgr=4/0/3,icon2uses=5.010,icon2usva=2,icon2stat=78-eq-2-i,icon3bgcu=design01buttonbg,icon3bgcs=design01buttonbg,icon3icim=204-0-0,icon3isim=204-0-1,icon3slgr=4/0/3,icon3sles=5.010,icon3slva=3,icon3usgr=4/0/3,icon3uses=5.010,icon3usva=3,icon3stat=78-eq-3-i,icon4bgcu=design01buttonbg,icon4bgcs=design01buttonbg,icon4icim=205-0-0,icon4isim=205-0-1,icon4slgr=4/0/3,icon4sles=5.010,icon4slva=4,icon4usgr=4/0/3,icon4uses=5.010,icon4usva=4,icon4stat=78-eq-4-i,icon5bgcu=design01buttonbg,icon5bgcs=design01buttonbg,icon5icim=206-0-0,icon5isim=206-0-1,icon5slgr=4/0/3,icon5sles=5.010,icon5slva=5,icon5usgr=4/0/3,icon5uses=5.010,icon5usva=5,icon5stat=78-eq-5-i"
  tempc @room_temperature status=65 extra=decimals=1
  tempc @outside_temperature status=59 extra=decimals=1
  humid @humidity status=66 extra=decimals=0
  wind @wind_speed status=64 extra=decimals=1
  press @air_pressure status=88 extra=units=*s;hPa,factor=0.01,decimals=1
  inten @brightness status=61 extra=decimals=0
  graph @outside_temperature_history value=89 extra="yname={hex:@unit_celsius},EIW=89,EID=91,showMinMax=yes"
  graph @room_temperature_history value=90 extra="yname={hex:@unit_celsius},EID=90,EIW=92"

page 12 @energy extra=Image=IM110
  freevalue @current_power status=63 extra=units=*s;W,decimals=0
  freevalue @electricity_meter status=60 extra=units=*s;kWh,decimals=0
  freevalue @gas_meter status=62 extra=units=*s;m*3;,decimals=0
  graph @power_consumption value=93 extra="yname={hex:@unit_watt},EID=93,EIW=96,bar=yes"
  graph @humidity value=94 extra="yname={hex:@unit_percent},EIW=94"
  graph @wind_speed value=95 extra="yname={hex:@unit_wind},EIW=95"

page 13 @cameras extra=Image=IM111
  camera @front_door extra=size=640x480,demonr=1,noWarning=1
  camera @garden extra=size=640x480,demonr=2,noWarning=1
  camera @driveway extra=size=640x480,demonr=3,noWarning=1
  switch @front_door_light status=40 send=0/4/0

page 14 @scenes_and_central_functions extra=Image=IM131
  groupheader @scenes
  sendvalue @scene_living_romantic extra="5.010IM115 left,sceneID=23"
  sendvalue @scene_television extra="5.010IM117 left,sceneID=77"
  sendvalue @scene_dining extra="5.010IM112 left,sceneID=47"
  sendvalue @scene_cooking extra="5.010IM114 left,sceneID=24"
  sendvalue @scene_wake_up extra="5.010IM118 left,sceneID=54"
  sendvalue @scene_bedroom_romantic extra="5.010IM116 left,sceneID=51"
  freevalue @last_scene status=23 extra=decimals=0
  groupheader @central_functions
  sendvalue @welcome_home send=4/0/8 value=1 extra="1.001IM119 left"
  sendvalue @all_off send=4/0/7 value=1 extra="1.001IM113 left,confirm=1"
